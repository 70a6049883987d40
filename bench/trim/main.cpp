// Prints how long the trim editor takes to keep a range and to erase one, from the call to its
// success, against the fastest single bare FFmpeg command that gives the same frames and sound, run
// alternately with it; the ratio's min/median/max, how many frames each result differs from the
// selection by (decoded frames of a clip whose frames carry their numbers, keyframes every 2 s; one
// selection between frames and off whole seconds and keyframes, one right before keyframes, where
// the editor copies), and how far its sound strays from its pictures.
//
//   bench_trim [seconds=60] [size=1280x720] [pairs=5]
//
// The editor's working folders lie below a temporary home, never in the user's documents.

#include "app/services/media/ffmpeg_location.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/utility/path_utils.h"
#include "app/trim_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "bench/support/bare_cut.h"
#include "bench/support/frame_difference.h"
#include "bench/support/media_setup.h"
#include "bench/support/run_bare.h"
#include "bench/support/sound_step.h"
#include "bench/support/spread.h"
#include "tests/support/frame_numbered_clip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace vandrel;
using namespace vandrel::trim_editor;
using namespace std::chrono_literals;

namespace {

constexpr int kFps = 30;

// The selection, in milliseconds. At keyframes both ends lie 10 ms before one.
struct Selection {
    qint64 from;
    qint64 to;
    bool atKeyframes = false;
};

// One keep or erase through the editor, from the call to its success, in milliseconds.
std::optional<double> timeEditor(
    EditorMode mode, const QString& clip, Duration length, Selection selection, QString& output)
{
    VideoEditorNotifier notifier;
    notifier.addVideoFile(clip);
    notifier.switchMode(mode);
    notifier.loadVideoThumbnails(0, length, clip);
    notifier.setSelectedLeftDuration(fromMilliseconds(selection.from));
    notifier.setSelectedRightDuration(fromMilliseconds(selection.to));
    QEventLoop loop;
    bool ok = false;
    auto done = [&](bool success) {
        ok = success;
        loop.quit();
    };
    QElapsedTimer timer;
    timer.start();
    auto failed = [&](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        done(false);
    };
    auto succeeded = [&](const QString& path) {
        output = path;
        done(true);
    };
    if (mode == EditorMode::trim) {
        notifier.trimVideo([&] { done(false); }, failed, succeeded);
    } else {
        notifier.eraseVideo([&] { done(false); }, failed, succeeded);
    }
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    return ok ? std::optional(elapsed) : std::nullopt;
}

// The fastest single command with the same frames and sound: off the keyframes one encode that
// seeks the kept range, or both kept ranges of an erase as two inputs joined by the concat filter;
// at the keyframes one copy of the kept ranges by the concat demuxer.
std::optional<double> timeBare(EditorMode mode, const QString& ffmpeg, const QString& clip, Selection selection,
    const QList<bench::Keyframe>& keyframes, const QString& output)
{
    const double from = double(selection.from) / 1000.0;
    const double to = double(selection.to) / 1000.0;
    const auto kept = mode == EditorMode::trim
        ? QList { bench::KeptPart { from, to } }
        : QList { bench::KeptPart { 0, from }, bench::KeptPart { to, std::nullopt } };
    const auto arguments = selection.atKeyframes ? bench::bareCopyOf(clip, kept, keyframes, output)
                                                 : bench::bareEncodeOf(clip, kept, output);
    return arguments ? bench::timeBare(ffmpeg, *arguments) : std::nullopt;
}

QList<int> expectedFrames(EditorMode mode, Selection selection, int frames)
{
    QList<int> kept;
    for (int i = 0; i < frames; ++i) {
        const double ms = 1000.0 * i / kFps;
        const bool inside = ms >= double(selection.from) && ms < double(selection.to);
        if (inside == (mode == EditorMode::trim)) {
            kept << i;
        }
    }
    return kept;
}

// "+deleted -kept": frames of the result outside what should remain, and frames that should
// remain but are missing; then how far its sound strays from its pictures.
QString differenceOf(const QString& path, const QList<int>& expected)
{
    const auto difference = bench::differenceOf(path, expected);
    return QStringLiteral("+%1 -%2, sound %3")
        .arg(difference.extra)
        .arg(difference.missing)
        .arg(bench::soundStepOf(path, kFps).text());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication application(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 60;
    const QString size = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("1280x720");
    const int pairs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;

    services::FFmpegLocation location = services::FFmpegLocation::standard();
    location.stagingPath = QDir(home.path()).filePath("staging/ffmpeg.zip");
    location.installFolder = QDir(home.path()).filePath("cache/ffmpeg");
    if (!services::FFmpegSetup::installFromArchive(location, nullptr)) {
        std::fprintf(stderr, "cannot unpack %s\n", qPrintable(location.archivePath));
        return 1;
    }
    MediaProcessor::setInstance(std::make_shared<FFmpegMediaProcessorWindows>(location));

    const QString clip = QDir(home.path()).filePath("clip.mp4");
    test_support::makeFrameNumberedClip(clip, seconds, bench::sizeOf(size), { kFps, 2 * kFps });
    const auto keyframes = bench::keyframesOf(location.ffprobePath(), clip);
    if (!bench::putBeepsUnder(location.ffmpegPath(), clip, seconds) || keyframes.isEmpty()) {
        std::fprintf(stderr, "cannot prepare %s\n", qPrintable(clip));
        return 1;
    }
    const Duration length = fromMilliseconds(qint64(seconds * 1000));
    // A quarter to three quarters of the clip, moved off whole seconds to half a frame past a frame;
    // and 10 ms before the keyframes at or after the same quarters.
    const auto keyframeAt = [&](double fraction) { return qint64(std::ceil(seconds * fraction / 2)) * 2000 - 10; };
    const Selection selections[] = { { qint64(seconds * 250) + 350, qint64(seconds * 750) + 650 },
        { keyframeAt(0.25), keyframeAt(0.75), true } };
    std::printf("clip: %.0f s %s, %.1f MiB, a keyframe every 2 s; editor and bare alternately, %d pairs\n", seconds,
        qPrintable(size), double(QFileInfo(clip).size()) / 1048576.0, pairs);
    const QString bareOutput = QDir(home.path()).filePath("bare.mp4");
    const int frames = test_support::frameNumberedClipFrames(seconds);
    for (const auto& selection : selections) {
        for (const auto mode : { EditorMode::trim, EditorMode::erase }) {
            const auto expected = expectedFrames(mode, selection, frames);
            std::vector<double> editor;
            std::vector<double> bare;
            std::vector<double> ratios;
            QString editorDifference;
            QString bareDifference;
            for (int i = 0; i < pairs; ++i) {
                QString output;
                const auto e = timeEditor(mode, clip, length, selection, output);
                const auto b = timeBare(mode, location.ffmpegPath(), clip, selection, keyframes, bareOutput);
                if (!e || !b) {
                    std::fprintf(stderr, "a run failed\n");
                    return 1;
                }
                if (i == 0) {
                    editorDifference = differenceOf(output, expected);
                    bareDifference = differenceOf(bareOutput, expected);
                }
                QFile::remove(output);
                editor.push_back(*e);
                bare.push_back(*b);
                ratios.push_back(*e / *b);
            }
            const auto ratio = bench::spreadOf(ratios);
            std::printf("%-6s %.3f-%.3f s%s  editor %8.1f ms  bare %8.1f ms  ratio min %.2f median %.2f max %.2f  "
                        "frames off the selection (+deleted -kept) and farthest beep from its frame: editor %s, "
                        "bare %s (of %d kept)\n",
                mode == EditorMode::trim ? "keep" : "erase", selection.from / 1000.0, selection.to / 1000.0,
                selection.atKeyframes ? " (keyframes)" : "", bench::spreadOf(editor).median,
                bench::spreadOf(bare).median, ratio.min, ratio.median, ratio.max, qPrintable(editorDifference),
                qPrintable(bareDifference), int(expected.size()));
        }
    }
    return 0;
}
