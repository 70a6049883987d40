// Prints how long the recorder takes to merge recorded segments (list file, FFmpeg run through its
// media processor) against the bare `ffmpeg -f concat ... -c copy` command (the same FFmpeg program)
// on the same files. The two alternate, which goes first alternating too; each pair's ratio is
// printed as min / median / max.
//
//   bench_recorder_merge [segments=10] [seconds=30] [size=1280x720] [pairs=5]

#include "app/recorder/ffmpeg_media_processor_windows.h"
#include "app/recorder/path_utils.h"
#include "app/recorder/recording_files.h"
#include "app/recorder/segment_merge.h"
#include "bench/support/run_bare.h"
#include "bench/support/spread.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vandrel::recorder;

// Generates the test segments, sets up the FFmpeg processor, then times each pair of merges and
// prints one line per pair and a summary; any failed step prints a message and returns 1.
int main(int argc, char** argv)
{
    // The recorder writes into the documents folder; keep that away from the real one.
    QTemporaryDir home;
    // HOME points at the temporary folder before the application object exists, and
    // XDG_CONFIG_HOME is dropped so that configuration paths also follow HOME; the folder and
    // everything made inside it are removed when main returns.
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication app(argc, argv);
    const auto arguments = app.arguments();
    // At least two segments, so a merge always has something to join: an argument of 1, or one
    // that is not a number (toInt gives 0), becomes 2.
    const int count = std::max(2, arguments.size() > 1 ? arguments.at(1).toInt() : 10);
    const double seconds = arguments.size() > 2 ? arguments.at(2).toDouble() : 30;
    const QString size = arguments.size() > 3 ? arguments.at(3) : QStringLiteral("1280x720");
    const int runs = std::max(1, arguments.size() > 4 ? arguments.at(4).toInt() : 5);

    // Segments as the synthetic camera records them: H.264 ultrafast and AAC, in "rec_temp".
    QDir().mkpath(QDir(home.path()).filePath("Documents"));
    const QString folder = PathUtils::getTempDirectory();
    QStringList segments;
    QElapsedTimer generation;
    generation.start();
    // Each segment is a lavfi test pattern and a sine tone of the same length; with 25 frames per
    // second, "-g 50" puts a keyframe every 2 s.
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("VID_segment_%1.mp4").arg(i + 1));
        const auto duration = QString::number(seconds);
        if (!vandrel::bench::runBare("ffmpeg",
                { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + duration,
                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + duration, "-c:v", "libx264",
                    "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "50", "-c:a", "aac", "-b:a", "96k",
                    "-shortest", path })) {
            std::fprintf(stderr, "cannot generate the segments (is ffmpeg installed?)\n");
            return 1;
        }
        segments.append(path);
    }
    // The total size is used only for the header line.
    qint64 bytes = 0;
    for (const auto& segment : segments) {
        bytes += QFileInfo(segment).size();
    }

    // The archive is looked for beside the benchmark binary, while staging and installation stay
    // inside the temporary home.
    vandrel::services::FFmpegLocation location;
    location.archivePath
        = QDir(QCoreApplication::applicationDirPath()).filePath(vandrel::services::FFmpegLocation::archiveName());
    location.stagingPath = QDir(home.path()).filePath("tmp/ffmpeg/ffmpeg.zip");
    location.installFolder = QDir(home.path()).filePath("cache/ffmpeg");
    auto processor = std::make_shared<FFmpegMediaProcessorWindows>(location);
    MediaProcessor::setInstance(processor);
    // The set-up is not part of a merge: run one throw-away command first.
    const QStringList version { "-version", QDir(home.path()).filePath("unused") };
    // This throw-away run absorbs the processor's first-use set-up, so the timed merges exclude
    // it; a non-zero return code ends the benchmark.
    if (QCoro::waitFor(processor->executeArguments(version)).getReturnCode() != 0) {
        std::fprintf(stderr, "FFmpeg set-up failed (archive %s)\n", qPrintable(location.archivePath));
        return 1;
    }

    std::printf("segments: %d x %s s, %s, %.1f MB in all (generated in %.1f s)\n", count,
        qPrintable(QString::number(seconds)), qPrintable(size), bytes / 1e6, generation.nsecsElapsed() / 1e9);
    std::printf("%-4s %14s %14s %8s\n", "pair", "recorder ms", "bare ms", "ratio");
    std::vector<double> recorderMs;
    std::vector<double> bareMs;
    // The bare list is written once with the same concatList text the recorder produces, so both
    // sides read the same segments in the same order.
    const QString bareList = QDir(home.path()).filePath("bare.txt");
    {
        QFile list(bareList);
        list.open(QIODevice::WriteOnly);
        list.write(RecordingFiles::concatList(segments).toUtf8());
    }
    const QString bareOutput = QDir(home.path()).filePath("bare.mp4");
    for (int run = 1; run <= runs; ++run) {
        auto measureRecorder = [&]() -> std::optional<double> {
            QElapsedTimer clock;
            clock.start();
            // waitFor blocks until the merge coroutine ends; the log callback discards its lines.
            const auto outcome = QCoro::waitFor(SegmentMerge::run(segments, run, [](const QString&) {}));
            const double ms = clock.nsecsElapsed() / 1e6;
            // Both output and list are deleted after every run, so each pair starts from the same
            // state.
            QFile::remove(outcome.outputPath);
            QFile::remove(outcome.listPath);
            if (outcome.returnCode != 0) {
                std::fprintf(stderr, "merge failed with %d: %s\n", outcome.returnCode,
                    qPrintable(outcome.logs.value_or(QString())));
            }
            // A failed merge yields no figure, which ends the whole benchmark.
            return outcome.returnCode == 0 ? std::optional(ms) : std::nullopt;
        };
        auto measureBare = [&]() -> std::optional<double> {
            // "-safe 0" lets the concat demuxer take absolute paths, and "-c copy" joins the
            // streams without re-encoding, matching the recorder's merge.
            const auto ms = vandrel::bench::timeBare(location.ffmpegPath(),
                { "-f", "concat", "-safe", "0", "-y", "-i", bareList, "-c", "copy", bareOutput });
            QFile::remove(bareOutput);
            return ms;
        };
        // Alternate which goes first, so warm caches favour neither.
        std::optional<double> ours;
        std::optional<double> bare;
        // Odd pairs run the recorder first and even pairs run the bare command first; with 5 pairs
        // the recorder leads in pairs 1, 3 and 5.
        if (run % 2 == 1) {
            ours = measureRecorder();
            bare = measureBare();
        } else {
            bare = measureBare();
            ours = measureRecorder();
        }
        if (!ours || !bare) {
            std::fprintf(stderr, "pair %d failed\n", run);
            return 1;
        }
        recorderMs.push_back(*ours);
        bareMs.push_back(*bare);
        // A ratio above 1 means the recorder was slower; for example, 1200 ms against 1000 ms
        // prints 1.200.
        std::printf("%-4d %14.1f %14.1f %8.3f\n", run, *ours, *bare, *ours / *bare);
        std::fflush(stdout);
    }
    using vandrel::bench::spreadOf;
    const auto ratio = spreadOf(vandrel::bench::ratiosOf(recorderMs, bareMs));
    std::printf("median ms: recorder %.1f, bare %.1f\n", spreadOf(recorderMs).median, spreadOf(bareMs).median);
    std::printf(
        "ratio recorder / bare, per pair: min %.2f / median %.2f / max %.2f\n", ratio.min, ratio.median, ratio.max);
    // Clearing the global instance releases its reference before the local processor goes out of
    // scope.
    MediaProcessor::setInstance(nullptr);
    return 0;
}
