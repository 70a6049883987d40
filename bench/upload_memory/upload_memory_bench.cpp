// Prints the resident memory of the upload road (queue, executor, FFmpeg steps, sign-in and object
// storage, against a localcloud on loopback) after each of a series of uploads in one session, as
// the program idles between them, and the largest resident size seen during each step of the first
// and the last upload. The question it answers: does memory come back after an upload, or does each
// one leave the process bigger (goal: after the tenth within 15 % of after the first)?
//
// Usage: bench_upload_memory [uploads, default 10] [clip seconds, default 20]
#include "bench/support/upload_road.h"
#include "tests/app/services/upload/upload_road_stack.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

using namespace vandrel;

namespace {

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

bool makeClip(const QString& path, const QString& seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), bench::roadClipArguments(seconds, path));
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::defaultRoadEnvironment(VANDREL_SOURCE_DIR_DEFAULT);
    const int uploads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("20");
    try {
        test_support::TempHome home;
        test_support::LocalcloudProcess cloud;
        auto stack = bench::signedInStack(cloud);

        const QString clip = QDir(home.path()).filePath(QStringLiteral("clip.mp4"));
        if (!makeClip(clip, seconds)) {
            std::fprintf(stderr, "cannot make the clip\n");
            return 1;
        }
        const QString image = QDir(home.path()).filePath(QStringLiteral("clip.jpg"));
        QFile(image).open(QIODevice::WriteOnly);

        if (!bench::waitForMediaSetup(*stack, clip)) {
            return 1;
        }

        // The largest resident size seen while each step ran, for the upload under way.
        std::map<services::TaskExecutorProcess, double> peaks;
        QEventLoop loop;
        stack->executor->addListener([&] {
            if (const auto running = stack->executor->getRunningProcess()) {
                auto& peak = peaks[running->step];
                peak = std::max(peak, residentMiB());
            }
            if (stack->executor->status() == services::TaskExecutorStatus::idle) {
                loop.quit();
            }
        });
        // The executor reports progress only now and then; sample between reports as well.
        QTimer sampler;
        sampler.setInterval(20);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (const auto running = stack->executor->getRunningProcess()) {
                auto& peak = peaks[running->step];
                peak = std::max(peak, residentMiB());
            }
        });
        sampler.start();

        const double before = residentMiB();
        std::printf("clip %s s 1280x720; resident before the first upload: %.1f MiB\n", qPrintable(seconds), before);
        std::printf("%7s %14s   %s\n", "upload", "after MiB", "peak MiB per step (probe, transcode, upload, create)");
        double first = 0;
        double last = 0;
        for (int upload = 1; upload <= uploads; ++upload) {
            peaks.clear();
            services::UploadTask task { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                .name = QStringLiteral("Memory %1").arg(upload),
                .languageId = "en-us",
                .workspaceId = "ws-general",
                .video = clip,
                .image = image };
            QCoro::waitFor(stack->queue->addTasks({ task }));
            stack->executor->start();
            QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });
            if (stack->executor->status() != services::TaskExecutorStatus::idle && loop.exec() != 0) {
                std::fprintf(stderr, "upload %d did not finish\n", upload);
                return 1;
            }
            if (!stack->queue->tasks().constLast()->succeed) {
                std::fprintf(stderr, "upload %d did not succeed\n", upload);
                return 1;
            }
            // Idle, as between two uploads: what the executor left to run once it went idle (zero
            // timers fire in the order they were started) and the deferred deletions run first.
            QEventLoop idle;
            QTimer::singleShot(0, &idle, &QEventLoop::quit);
            idle.exec();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const double after = residentMiB();
            if (upload == 1) {
                first = after;
            }
            last = after;
            std::printf("%7d %14.1f   %.1f %.1f %.1f %.1f\n", upload, after,
                peaks[services::TaskExecutorProcess::probeDuration],
                peaks[services::TaskExecutorProcess::transcodeVideo], peaks[services::TaskExecutorProcess::uploadVideo],
                peaks[services::TaskExecutorProcess::createWorkflow]);
            std::fflush(stdout);
        }
        std::printf("after %d uploads / after 1: %.3f (goal at most 1.15)\n", uploads, first > 0 ? last / first : 0.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
