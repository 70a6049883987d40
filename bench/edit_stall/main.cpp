// Prints how long the editors hold the event loop while they prepare an edit of a long clip: the
// longest stretch without a turn of the loop (watched by a 1 ms timer) during a copied middle delete
// of the timeline editor and a copied erase of the trim editor, each from the call to its result,
// with the edit's whole time beside one bare concat-demuxer copy of the same parts. Before that, the
// parts of the preparation on their own: the ffprobe run that lists every packet (a child process)
// and the building of the edit's command from its output, timed on the calling thread.
//
//   bench_edit_stall [minutes=40] [size=160x90] [rounds=3]
//
// The clip is 30 fps with a keyframe every 2 s and B-frames, with 44.1 kHz AAC sound, so that its
// packet list is as long as a camera recording's of the same length; a small picture keeps making
// it quick.

#include "app/services/media/ffmpeg_location.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/media/kept_ranges_command.h"
#include "app/services/media/stream_copy_cut.h"
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "bench/support/bare_cut.h"
#include "bench/support/media_setup.h"
#include "bench/support/run_bare.h"
#include "bench/support/spread.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace vandrel;

namespace {

constexpr int kFps = 30;

// The longest stretch, in milliseconds, in which a 1 ms timer on the event loop did not fire, from
// start() on.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stop()
    {
        tick();
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    void tick()
    {
        const auto now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct EditTimes {
    double total = 0;
    double longestStall = 0;
};

// Runs `start`, which calls `finished(ok)` from the event loop when the edit ends.
std::optional<EditTimes> timeEdit(const std::function<void(std::function<void(bool)>)>& start)
{
    QEventLoop loop;
    bool ok = false;
    StallWatch watch;
    QElapsedTimer clock;
    watch.start();
    clock.start();
    start([&](bool success) {
        ok = success;
        loop.quit();
    });
    loop.exec();
    const EditTimes times { double(clock.nsecsElapsed()) / 1e6, watch.stop() };
    return ok ? std::optional(times) : std::nullopt;
}

QCoro::Task<void> timelineDelete(timeline_editor::FFmpegMediaProcessorWindows& processor, QString clip, double from,
    double to, std::function<void(bool)> finished)
{
    const auto result = co_await processor.middleCut([](int) {}, clip, to, from);
    if (result.succeeded()) {
        QFile::remove(result.path);
    }
    finished(result.succeeded());
}

void trimErase(trim_editor::VideoEditorNotifier& notifier, const QString& clip, qint64 lengthMs, qint64 fromMs,
    qint64 toMs, std::function<void(bool)> finished)
{
    notifier.addVideoFile(clip);
    notifier.switchMode(trim_editor::EditorMode::erase);
    notifier.loadVideoThumbnails(0, trim_editor::fromMilliseconds(lengthMs), clip);
    notifier.setSelectedLeftDuration(trim_editor::fromMilliseconds(fromMs));
    notifier.setSelectedRightDuration(trim_editor::fromMilliseconds(toMs));
    notifier.eraseVideo([finished] { finished(false); },
        [finished](const QString& message) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            finished(false);
        },
        [finished](const QString& path) {
            QFile::remove(path);
            finished(true);
        });
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication application(argc, argv);
    const double minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 40;
    const QString size = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("160x90");
    const int rounds = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 3;
    const double seconds = minutes * 60;

    services::FFmpegLocation location = bench::bundledFFmpegBelow(home.path());
    if (!services::FFmpegSetup::installFromArchive(location, nullptr)) {
        std::fprintf(stderr, "cannot unpack %s\n", qPrintable(location.archivePath));
        return 1;
    }
    auto trimProcessor = std::make_shared<trim_editor::FFmpegMediaProcessorWindows>(location);
    trim_editor::MediaProcessor::setInstance(trimProcessor);
    timeline_editor::FFmpegMediaProcessorWindows timelineProcessor(location);

    const QString clip = QDir(home.path()).filePath("long.mp4");
    std::printf("making a %.0f min %s clip, %d fps, a keyframe every 2 s, with AAC sound...\n", minutes,
        qPrintable(size), kFps);
    const auto duration = QString::number(seconds, 'f', 3);
    if (!bench::runBare(location.ffmpegPath(),
            { "-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=%2").arg(size).arg(kFps),
                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", duration, "-c:v", "libx264",
                "-preset", "veryfast", "-g", QString::number(2 * kFps), "-keyint_min", QString::number(2 * kFps),
                "-sc_threshold", "0", "-c:a", "aac", "-b:a", "64k", clip })) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(clip));
        return 1;
    }

    const auto probeArguments = services::StreamCopyCut::probeArguments(clip);
    std::vector<double> probeTimes;
    QByteArray probe;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        probe = bench::outputOf(location.ffprobePath(), probeArguments).value_or(QByteArray());
        probeTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const auto packets = probe.count("packet|");
    const auto videoPackets = probe.count("packet|stream_index=0|");
    std::printf("packet list: %lld video and %lld other packets, %.1f MiB; ffprobe %.1f ms (median of %d)\n",
        qlonglong(videoPackets), qlonglong(packets - videoPackets), double(probe.size()) / 1048576.0,
        bench::spreadOf(probeTimes).median, rounds);

    // A middle delete whose cuts lie 10 ms before keyframes, where the editors copy.
    const double from = std::ceil(seconds * 0.5 / 2) * 2 - 0.01;
    const double to = std::ceil(seconds * 0.75 / 2) * 2 - 0.01;
    const QList<services::KeptRange> kept { { 0, from }, { to, -1 } };
    std::vector<double> buildTimes;
    bool copies = false;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        const services::KeptRangesCommand command(clip, kept, probe);
        buildTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        copies = command.copies();
    }
    const auto build = bench::spreadOf(buildTimes);
    std::printf("building the command of a delete of %.2f-%.2f s from that list (%s), on the calling thread: "
                "min %.1f median %.1f max %.1f ms\n",
        from, to, copies ? "copies" : "encodes", build.min, build.median, build.max);

    const auto keyframes = bench::keyframesOf(location.ffprobePath(), clip);
    const QString bareOutput = QDir(home.path()).filePath("bare.mp4");
    std::vector<double> bareTimes;
    for (int i = 0; i < rounds; ++i) {
        const auto arguments = bench::bareCopyOf(clip, { { 0, from }, { to, std::nullopt } }, keyframes, bareOutput);
        const auto time = arguments ? bench::timeBare(location.ffmpegPath(), *arguments) : std::nullopt;
        if (!time) {
            std::fprintf(stderr, "the bare copy failed\n");
            return 1;
        }
        bareTimes.push_back(*time);
    }
    const double bare = bench::spreadOf(bareTimes).median;
    std::printf("one bare concat-demuxer copy of the same parts: %.1f ms (median)\n", bare);

    std::unique_ptr<trim_editor::VideoEditorNotifier> trimNotifier;
    const struct {
        const char* name;
        std::function<void(std::function<void(bool)>)> start;
    } edits[] = {
        { "timeline editor, middle delete",
            [&](std::function<void(bool)> finished) {
                timelineDelete(timelineProcessor, clip, from, to, std::move(finished));
            } },
        { "trim editor, erase",
            [&](std::function<void(bool)> finished) {
                // Kept until the next round: it calls back from inside itself.
                trimNotifier = std::make_unique<trim_editor::VideoEditorNotifier>();
                trimErase(*trimNotifier, clip, qint64(seconds * 1000), qint64(from * 1000), qint64(to * 1000),
                    std::move(finished));
            } },
    };
    std::printf("\nedits at the keyframes, %d rounds each:\n", rounds);
    for (const auto& edit : edits) {
        std::vector<double> totals;
        std::vector<double> stalls;
        for (int i = 0; i < rounds; ++i) {
            const auto times = timeEdit(edit.start);
            if (!times) {
                std::fprintf(stderr, "%s failed\n", edit.name);
                return 1;
            }
            totals.push_back(times->total);
            stalls.push_back(times->longestStall);
        }
        const auto stall = bench::spreadOf(stalls);
        const auto total = bench::spreadOf(totals);
        std::printf("%-32s longest event-loop stall min %.1f median %.1f max %.1f ms; whole edit median %.1f ms, "
                    "%.2fx the bare copy\n",
            edit.name, stall.min, stall.median, stall.max, total.median, total.median / bare);
    }
    return 0;
}
