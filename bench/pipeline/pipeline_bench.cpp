// Prints, for one clip in one run, the executor's time from start to workflow created against the
// same work done bare: ffprobe and ffmpeg with the executor's arguments and one HTTP upload of the
// same bytes with curl, all against a localcloud on loopback.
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

#include <cstdio>
#include <utility>
#include <vector>

using namespace vandrel;

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("VANDREL_OUTPUT_DIR")) {
        qputenv("VANDREL_OUTPUT_DIR", QCoreApplication::applicationDirPath().toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("VANDREL_SOURCE_DIR")) {
        qputenv("VANDREL_SOURCE_DIR", VANDREL_SOURCE_DIR_DEFAULT);
    }
    const QString seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("10");
    try {
        test_support::TempHome home;
        test_support::LocalcloudProcess cloud;
        const QString configPath = cloud.flavorConfigPath(QStringLiteral("GlobalDev"));
        auto stack = test_support::UploadRoadStack::build(QStringLiteral("GlobalDev"), configPath);
        stack->signIn(cloud.editor().email, cloud.editor().password);

        const QString clip = QDir(home.path()).filePath(QStringLiteral("clip.mp4"));
        qint64 ms = 0;
        if (!run(QStringLiteral("ffmpeg"),
                { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=" + seconds, "-f",
                    "lavfi", "-i", "sine=frequency=440:duration=" + seconds, "-c:v", "mpeg4", "-q:v", "4", "-c:a",
                    "mp2", "-shortest", clip },
                &ms)) {
            return 1;
        }
        const QString image = QDir(home.path()).filePath(QStringLiteral("clip.jpg"));
        QFile(image).open(QIODevice::WriteOnly);

        // FFmpeg's one-time installation is not part of the road: wait for it with one probe.
        bool probed = false;
        stack->media->probeDuration(
            clip, [&](double) { probed = true; }, [&](std::optional<QString>) { probed = true; });
        if (!QTest::qWaitFor([&] { return probed; }, 600000)) {
            std::fprintf(stderr, "FFmpeg set-up did not finish\n");
            return 1;
        }

        // The executor, start to workflow created.
        services::UploadTask task { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .name = "Bench",
            .languageId = "en-us",
            .workspaceId = "ws-general",
            .video = clip,
            .image = image };
        QCoro::waitFor(stack->queue->addTasks({ task }));
        QElapsedTimer timer;
        // When each step began, to show where the executor's time goes.
        std::vector<std::pair<services::TaskExecutorProcess, qint64>> steps;
        // A plain event loop, as the application runs: QTest::qWaitFor sleeps between event batches and
        // would slow the streamed upload down to its polling rate.
        QEventLoop loop;
        stack->executor->addListener([&] {
            const auto running = stack->executor->getRunningProcess();
            if (running && (steps.empty() || steps.back().first != running->step)) {
                steps.emplace_back(running->step, timer.elapsed());
            }
            if (stack->executor->status() == services::TaskExecutorStatus::idle) {
                loop.quit();
            }
        });
        QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });
        timer.start();
        stack->executor->start();
        if (stack->executor->status() != services::TaskExecutorStatus::idle && loop.exec() != 0) {
            std::fprintf(stderr, "executor did not finish\n");
            return 1;
        }
        const qint64 executorMs = timer.elapsed();
        if (!stack->queue->tasks().value(0) || !stack->queue->tasks().value(0)->succeed) {
            std::fprintf(stderr, "the task did not succeed\n");
            return 1;
        }

        // The same work bare.
        qint64 probeMs = 0;
        qint64 transcodeMs = 0;
        qint64 uploadMs = 0;
        const QString output = QDir(home.path()).filePath(QStringLiteral("bare.mp4"));
        if (!run(QStringLiteral("ffprobe"),
                { "-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters", clip },
                &probeMs)
            || !run(QStringLiteral("ffmpeg"),
                { "-i", clip, "-y", "-c:v", "libx264", "-c:a", "aac", "-preset", "ultrafast", "-crf", "23", output },
                &transcodeMs)) {
            return 1;
        }
        const QString bucket = stack->config->configuration().text("cloudPlatform.storageBucket");
        const QString url = cloud.baseUrl() + "/v0/b/" + bucket + "/o?name=org-localcloud%2Fvideos%2Fbare.mp4";
        if (!run(QStringLiteral("curl"),
                { "-sS", "-f", "-o", "/dev/null", "-X", "POST", "-H", "Content-Type: video/mp4", "-H",
                    "Authorization: Firebase " + stack->auth->getIdToken().value_or(QString()), "--data-binary",
                    "@" + output, url },
                &uploadMs)) {
            return 1;
        }
        const qint64 bareMs = probeMs + transcodeMs + uploadMs;
        std::printf("clip: %s s, 1280x720, %lld bytes transcoded\n", qPrintable(seconds),
            static_cast<long long>(QFileInfo(output).size()));
        std::printf("executor, start to workflow created: %lld ms\n", static_cast<long long>(executorMs));
        for (size_t i = 0; i < steps.size(); ++i) {
            const qint64 end = i + 1 < steps.size() ? steps[i + 1].second : executorMs;
            std::printf("  %s: %lld ms\n", qPrintable(services::taskExecutorProcessName(steps[i].first)),
                static_cast<long long>(end - steps[i].second));
        }
        std::printf("bare: ffprobe %lld ms + ffmpeg %lld ms + curl upload %lld ms = %lld ms\n",
            static_cast<long long>(probeMs), static_cast<long long>(transcodeMs), static_cast<long long>(uploadMs),
            static_cast<long long>(bareMs));
        std::printf("ratio executor / bare: %.3f\n", bareMs > 0 ? double(executorMs) / double(bareMs) : 0.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
