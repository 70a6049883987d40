// Prints how long one clip takes through the executor, from start to workflow created, against
// the same work done bare: ffprobe and ffmpeg (the executor's own FFmpeg programs, with its
// arguments) and one HTTP upload of the same bytes with curl, all against a localcloud on loopback.
// The two alternate for a number of pairs, which goes first alternating too; each pair's ratio is
// printed as min / median / max.
//
//   bench_pipeline [clip seconds=10] [pairs=5]
#include "app/services/media/ffmpeg_setup.h"
#include "bench/support/spread.h"
#include "bench/support/upload_road.h"
#include "tests/app/services/upload/upload_road_stack.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

using namespace vandrel;

namespace {

// Runs a program to its end, waiting at most 10 minutes (600000 ms). The reported wall time starts
// before start(), so process start-up is counted. Succeeds only on a normal exit with code 0; on
// failure it prints the merged standard output and error.
bool run(const QString& program, const QStringList& arguments, qint64* elapsedMs)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok
        = process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    *elapsedMs = timer.elapsed();
    if (!ok) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAll().constData());
    }
    return ok;
}

// The whole run's time and the time spent in each executor step, added up if a step recurs.
struct ProgramRun {
    qint64 ms = 0;
    std::map<services::TaskExecutorProcess, qint64> steps;
};

// The three bare steps, each timed as a whole process; total() is their plain sum.
struct BareRun {
    qint64 probeMs = 0;
    qint64 transcodeMs = 0;
    qint64 uploadMs = 0;
    qint64 total() const { return probeMs + transcodeMs + uploadMs; }
};

// One task through the executor, start to workflow created.
std::optional<ProgramRun> runProgram(
    test_support::UploadRoadStack& stack, const QString& clip, const QString& image, int pair)
{
    services::UploadTask task { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .name = QStringLiteral("Bench %1").arg(pair),
        .languageId = "en-us",
        .workspaceId = "ws-general",
        .video = clip,
        .image = image };
    // Blocks until the task is queued, so queuing stays outside the timed part.
    QCoro::waitFor(stack.queue->addTasks({ task }));
    ProgramRun result;
    QElapsedTimer timer;
    std::optional<services::TaskExecutorProcess> step;
    qint64 stepStart = 0;
    // A plain event loop, as the application runs: QTest::qWaitFor sleeps between event batches and
    // would slow the streamed upload down to its polling rate.
    QEventLoop loop;
    // Runs on each executor change. When the running step differs from the last one seen, the last
    // step's stretch is added to its total and a new stretch starts from now. Once the executor is
    // idle, the loop ends.
    const auto listener = stack.executor->addListener([&] {
        const auto running = stack.executor->getRunningProcess();
        if (running && step != running->step) {
            if (step) {
                result.steps[*step] += timer.elapsed() - stepStart;
            }
            step = running->step;
            stepStart = timer.elapsed();
        }
        if (stack.executor->status() == services::TaskExecutorStatus::idle) {
            loop.quit();
        }
    });
    // After 10 minutes the loop ends with 1, which counts as not finished.
    QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });
    timer.start();
    stack.executor->start();
    // An executor already idle right after start() skips the loop, since a quit() made before
    // exec() would not end it.
    const bool finished = stack.executor->status() == services::TaskExecutorStatus::idle || loop.exec() == 0;
    result.ms = timer.elapsed();
    // The step still open at the end runs up to the total time.
    if (step) {
        result.steps[*step] += result.ms - stepStart;
    }
    stack.executor->removeListener(listener);
    const auto done = stack.queue->tasks().constLast();
    // The run counts only if the queue's last task is this one and it succeeded.
    if (!finished || !done || done->id != task.id || !done->succeed) {
        std::fprintf(stderr, "the executor did not finish pair %d's task\n", pair);
        return std::nullopt;
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::defaultRoadEnvironment(VANDREL_SOURCE_DIR_DEFAULT);
    const QString seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("10");
    // At least one pair, whatever the argument.
    const int pairs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    try {
        test_support::TempHome home;
        test_support::LocalcloudProcess cloud;
        auto stack = bench::signedInStack(cloud);

        const QString clip = QDir(home.path()).filePath(QStringLiteral("clip.mp4"));
        qint64 ms = 0;
        // The clip is made by the ffmpeg on the search path, outside both timed sides.
        if (!run(QStringLiteral("ffmpeg"), bench::roadClipArguments(seconds, clip), &ms)) {
            return 1;
        }
        const QString image = QDir(home.path()).filePath(QStringLiteral("clip.jpg"));
        // Creates an empty file at the image path the task names.
        QFile(image).open(QIODevice::WriteOnly);

        if (!bench::waitForMediaSetup(*stack, clip)) {
            return 1;
        }
        // The bare side runs the very programs the executor runs, so that only the way differs.
        const auto* processor = dynamic_cast<services::FFmpegMediaProcessorWindows*>(stack->media.get());
        // A null result means another kind of media processor, whose programs cannot be taken from
        // it.
        if (processor == nullptr) {
            std::fprintf(stderr, "the stack's media processor is not the FFmpeg one\n");
            return 1;
        }
        const QString ffmpeg = processor->setup().location().ffmpegPath();
        const QString ffprobe = processor->setup().location().ffprobePath();
        const QString bucket = stack->config->configuration().text("cloudPlatform.storageBucket");
        const QString output = QDir(home.path()).filePath(QStringLiteral("bare.mp4"));

        auto runBare = [&]() -> std::optional<BareRun> {
            BareRun bare;
            // The object name is URL-encoded, with "%2F" standing for "/".
            const QString url = cloud.baseUrl() + "/v0/b/" + bucket + "/o?name=org-localcloud%2Fvideos%2Fbare.mp4";
            // Each step runs only if the one before it succeeded. With curl, -f makes an HTTP
            // error status fail the upload, and --data-binary sends the transcoded file's bytes
            // unchanged.
            const bool ok = run(ffprobe,
                                { "-v", "quiet", "-print_format", "json", "-show_format", "-show_streams",
                                    "-show_chapters", clip },
                                &bare.probeMs)
                && run(ffmpeg,
                    { "-i", clip, "-y", "-c:v", "libx264", "-c:a", "aac", "-preset", "ultrafast", "-crf", "23",
                        "-fps_mode", "passthrough", "-enc_time_base:v", "-1", output },
                    &bare.transcodeMs)
                && run(QStringLiteral("curl"),
                    { "-sS", "-f", "-o", "/dev/null", "-X", "POST", "-H", "Content-Type: video/mp4", "-H",
                        "Authorization: Firebase " + stack->auth->getIdToken().value_or(QString()), "--data-binary",
                        "@" + output, url },
                    &bare.uploadMs);
            return ok ? std::optional(bare) : std::nullopt;
        };

        std::printf("clip: %s s, 1280x720 MPEG-4 part 2; %d pairs, each pair's order alternating\n",
            qPrintable(seconds), pairs);
        std::printf("%-4s %12s %32s %12s %32s %7s\n", "pair", "program ms", "(probe transcode upload create)",
            "bare ms", "(probe transcode upload)", "ratio");
        std::vector<double> programMs;
        std::vector<double> bareMs;
        std::map<services::TaskExecutorProcess, std::vector<double>> programSteps;
        // Indexed 0 for ffprobe, 1 for ffmpeg and 2 for the curl upload, matching bareNames below.
        std::vector<double> bareSteps[3];
        qint64 transcodedBytes = 0;
        for (int pair = 1; pair <= pairs; ++pair) {
            std::optional<ProgramRun> ours;
            std::optional<BareRun> bare;
            // Odd pairs run the executor first and even pairs the bare side first. If the first
            // fails, the second is skipped and the program ends with 1.
            if (pair % 2 == 1) {
                ours = runProgram(*stack, clip, image, pair);
                bare = ours ? runBare() : std::nullopt;
            } else {
                bare = runBare();
                ours = bare ? runProgram(*stack, clip, image, pair) : std::nullopt;
            }
            if (!ours || !bare) {
                return 1;
            }
            // Only the last pair's bare output size is kept for printing.
            transcodedBytes = QFileInfo(output).size();
            programMs.push_back(double(ours->ms));
            bareMs.push_back(double(bare->total()));
            for (const auto& [step, stepMs] : ours->steps) {
                programSteps[step].push_back(double(stepMs));
            }
            bareSteps[0].push_back(double(bare->probeMs));
            bareSteps[1].push_back(double(bare->transcodeMs));
            bareSteps[2].push_back(double(bare->uploadMs));
            using P = services::TaskExecutorProcess;
            // operator[] on steps yields 0 for a step the run never reached, so such a step prints
            // as 0.
            std::printf("%-4d %12lld %8lld %8lld %7lld %7lld %12lld %10lld %10lld %10lld %7.3f\n", pair,
                static_cast<long long>(ours->ms), static_cast<long long>(ours->steps[P::probeDuration]),
                static_cast<long long>(ours->steps[P::transcodeVideo]),
                static_cast<long long>(ours->steps[P::uploadVideo]),
                static_cast<long long>(ours->steps[P::createWorkflow]), static_cast<long long>(bare->total()),
                static_cast<long long>(bare->probeMs), static_cast<long long>(bare->transcodeMs),
                static_cast<long long>(bare->uploadMs), double(ours->ms) / double(bare->total()));
            std::fflush(stdout);
        }
        // The spread of the per-pair ratios of program time to bare time.
        const auto ratio = bench::spreadOf(bench::ratiosOf(programMs, bareMs));
        std::printf("transcoded file: %lld bytes\n", static_cast<long long>(transcodedBytes));
        std::printf(
            "median ms: program %.0f, bare %.0f\n", bench::spreadOf(programMs).median, bench::spreadOf(bareMs).median);
        // The map runs in the order of the step values and holds only steps that some run reached.
        for (const auto& [step, values] : programSteps) {
            std::printf("  program %-20s median %8.0f ms\n", qPrintable(services::taskExecutorProcessName(step)),
                bench::spreadOf(values).median);
        }
        const char* bareNames[] = { "ffprobe", "ffmpeg", "curl upload" };
        for (int i = 0; i < 3; ++i) {
            std::printf("  bare    %-20s median %8.0f ms\n", bareNames[i], bench::spreadOf(bareSteps[i]).median);
        }
        std::printf(
            "ratio program / bare, per pair: min %.2f / median %.2f / max %.2f\n", ratio.min, ratio.median, ratio.max);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
