// Prints how long the media processor takes to probe and transcode one generated clip, against
// the same ffprobe and ffmpeg commands started directly (the same programs, the same arguments).
// The two alternate, which goes first alternating too; each pair's ratio is printed as
// min / median / max.
//
//   bench_transcode [seconds=20] [size=1280x720] [pairs=5]

#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/services/media/ffmpeg_setup.h"
#include "bench/support/run_bare.h"
#include "bench/support/spread.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vandrel::services;

namespace {

// One side of a pair: the probe and the transcode are timed separately so that the probe's share
// can be printed on its own, and total() is what the per-pair ratio compares.
struct Timing {
    double probeMs = 0;
    double transcodeMs = 0;
    double total() const { return probeMs + transcodeMs; }
};

// Runs one operation of the processor and waits in a local loop until it reports.
std::optional<Timing> measureProcessor(MediaProcessor& processor, const QString& clip)
{
    // One loop and one clock serve both phases in turn: each callback quits the loop, and
    // loop.exec() blocks until one of them has run.
    Timing timing;
    QEventLoop loop;
    QElapsedTimer clock;
    double duration = -1;
    bool ok = false;

    clock.start();
    processor.probeDuration(
        clip,
        [&](double seconds) {
            duration = seconds;
            loop.quit();
        },
        [&](std::optional<QString>) { loop.quit(); });
    loop.exec();
    timing.probeMs = clock.nsecsElapsed() / 1e6;
    // Only the success callback sets duration, so it stays at -1 after a failed probe; the
    // transcode is then never started, because it needs the probed duration.
    if (duration < 0) {
        return std::nullopt;
    }

    // Restarting the clock keeps the probe out of transcodeMs.
    clock.restart();
    processor.transcodeVideo(
        clip, duration, [](double) {},
        [&](QString output) {
            ok = true;
            // The removal runs before loop.exec() returns, so its time falls inside transcodeMs;
            // the bare side removes its output after its clock has stopped.
            QFile::remove(output);
            loop.quit();
        },
        [&](std::optional<QString>) { loop.quit(); });
    loop.exec();
    timing.transcodeMs = clock.nsecsElapsed() / 1e6;
    // ok is set only by the success callback, so an error report yields no Timing even though both
    // phases were timed.
    return ok ? std::optional(timing) : std::nullopt;
}

std::optional<Timing> measureBare(const FFmpegLocation& location, const QString& clip, const QString& output)
{
    // A failed probe ends the bare side before its transcode, so a returned Timing always has both
    // figures.
    const auto probe = vandrel::bench::timeBare(location.ffprobePath(),
        { "-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters", clip });
    if (!probe) {
        return std::nullopt;
    }
    // Every pair writes to the same output path; -y lets ffmpeg overwrite a leftover file without
    // asking.
    const auto transcode = vandrel::bench::timeBare(location.ffmpegPath(),
        { "-i", clip, "-y", "-c:v", "libx264", "-c:a", "aac", "-preset", "ultrafast", "-crf", "23", "-fps_mode",
            "passthrough", "-enc_time_base:v", "-1", output });
    if (!transcode) {
        return std::nullopt;
    }
    QFile::remove(output);
    return Timing { *probe, *transcode };
}

} // namespace

int main(int argc, char** argv)
{
    // The processor writes into the documents folder; keep that away from the real one.
    QTemporaryDir home;
    // HOME is pointed at the temporary folder before the application and the processor exist; with
    // the XDG variables unset, the documents and config folders fall back to their defaults under
    // that HOME.
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication app(argc, argv);
    const auto arguments = app.arguments();
    const double seconds = arguments.size() > 1 ? arguments.at(1).toDouble() : 20;
    const QString size = arguments.size() > 2 ? arguments.at(2) : QStringLiteral("1280x720");
    // A zero, negative or non-numeric count still runs one pair: "abc" gives toInt() 0, raised to
    // 1.
    const int runs = std::max(1, arguments.size() > 3 ? arguments.at(3).toInt() : 5);

    const auto clip = QDir(home.path()).filePath("clip.mp4");
    const auto duration = QString::number(seconds);
    // This uses the ffmpeg found on PATH, because the bundled one is installed only further down.
    if (!vandrel::bench::runBare("ffmpeg",
            { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=30:duration=" + duration, "-f",
                "lavfi", "-i", "sine=frequency=440:duration=" + duration, "-c:v", "libx264", "-preset", "veryfast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip })) {
        std::fprintf(stderr, "cannot generate the clip (is ffmpeg installed?)\n");
        return 1;
    }

    FFmpegLocation location;
    // The archive is looked for beside this program, and staging and installation go under the
    // temporary HOME, so every run unpacks from scratch and the printed set-up time covers a whole
    // installation.
    location.archivePath = QDir(QCoreApplication::applicationDirPath()).filePath(FFmpegLocation::archiveName());
    location.stagingPath = QDir(home.path()).filePath("tmp/ffmpeg/ffmpeg.zip");
    location.installFolder = QDir(home.path()).filePath("cache/ffmpeg");
    QElapsedTimer setupClock;
    setupClock.start();
    FFmpegMediaProcessorWindows processor(location);
    // Set-up is awaited here so that no pair pays for it.
    if (!QCoro::waitFor(processor.setup().wait())) {
        std::fprintf(stderr, "FFmpeg set-up failed (archive %s)\n", qPrintable(location.archivePath));
        return 1;
    }
    std::printf("clip: %s s, %s; FFmpeg set-up from the archive: %.1f ms\n", qPrintable(duration), qPrintable(size),
        setupClock.nsecsElapsed() / 1e6);
    std::printf("%-4s %14s %14s %14s %14s %8s\n", "pair", "processor ms", "(probe)", "bare ms", "(probe)", "ratio");

    std::vector<double> processorMs;
    std::vector<double> bareMs;
    std::vector<double> processorProbeMs;
    std::vector<double> bareProbeMs;
    for (int run = 1; run <= runs; ++run) {
        // Alternate which goes first, so warm caches favour neither.
        std::optional<Timing> ours;
        std::optional<Timing> bare;
        // Odd pairs run the processor first and even pairs run bare first; with 5 pairs, that is 3
        // against 2.
        if (run % 2 == 1) {
            ours = measureProcessor(processor, clip);
            bare = measureBare(location, clip, QDir(home.path()).filePath("bare.mp4"));
        } else {
            bare = measureBare(location, clip, QDir(home.path()).filePath("bare.mp4"));
            ours = measureProcessor(processor, clip);
        }
        // A single failure ends the program rather than skipping the pair, so the four vectors
        // stay index-aligned for ratiosOf.
        if (!ours || !bare) {
            std::fprintf(stderr, "pair %d failed\n", run);
            return 1;
        }
        processorMs.push_back(ours->total());
        bareMs.push_back(bare->total());
        processorProbeMs.push_back(ours->probeMs);
        bareProbeMs.push_back(bare->probeMs);
        std::printf("%-4d %14.1f %14.1f %14.1f %14.1f %8.3f\n", run, ours->total(), ours->probeMs, bare->total(),
            bare->probeMs, ours->total() / bare->total());
        std::fflush(stdout);
    }
    using vandrel::bench::ratiosOf;
    using vandrel::bench::spreadOf;
    // These are medians of per-pair ratios, not ratios of medians, and spreadOf takes the upper
    // middle value: ratios 1.0, 1.1, 1.2, 1.3 give a median of 1.2.
    const auto total = spreadOf(ratiosOf(processorMs, bareMs));
    const auto probe = spreadOf(ratiosOf(processorProbeMs, bareProbeMs));
    std::printf("median ms: processor %.1f (probe %.1f), bare %.1f (probe %.1f)\n", spreadOf(processorMs).median,
        spreadOf(processorProbeMs).median, spreadOf(bareMs).median, spreadOf(bareProbeMs).median);
    std::printf("ratio processor / bare, per pair: probe + transcode %.2f / %.2f / %.2f, probe alone %.2f / %.2f / "
                "%.2f (min / median / max)\n",
        total.min, total.median, total.max, probe.min, probe.median, probe.max);
    return 0;
}
