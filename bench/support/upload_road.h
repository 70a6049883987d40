#pragma once

// What the upload road's benchmarks set up alike: the program's own stack against a localcloud on
// loopback, a generated clip to upload, and FFmpeg installed before anything is measured.

#include "tests/app/services/upload/upload_road_stack.h"
#include "tests/support/localcloud_process.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>

namespace vandrel::bench {

// The stack and localcloud find this build's programs and the source tree's files, unless the
// environment already names others.
inline void defaultRoadEnvironment(const char* sourceDir)
{
    if (qEnvironmentVariableIsEmpty("VANDREL_OUTPUT_DIR")) {
        qputenv("VANDREL_OUTPUT_DIR", QCoreApplication::applicationDirPath().toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("VANDREL_SOURCE_DIR")) {
        qputenv("VANDREL_SOURCE_DIR", sourceDir);
    }
}

// The development flavour's stack, signed in as localcloud's editor.
inline std::unique_ptr<test_support::UploadRoadStack> signedInStack(test_support::LocalcloudProcess& cloud)
{
    const QString configPath = cloud.flavorConfigPath(QStringLiteral("GlobalDev"));
    auto stack = test_support::UploadRoadStack::build(QStringLiteral("GlobalDev"), configPath);
    stack->signIn(cloud.editor().email, cloud.editor().password);
    return stack;
}

// ffmpeg's arguments for the clip: 1280x720 MPEG-4 part 2 with a tone, `seconds` long, written to
// `path`. Each benchmark runs them its own way, as it reports a failure its own way.
inline QStringList roadClipArguments(const QString& seconds, const QString& path)
{
    return { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=" + seconds, "-f",
        "lavfi", "-i", "sine=frequency=440:duration=" + seconds, "-c:v", "mpeg4", "-q:v", "4", "-c:a", "mp2",
        "-shortest", path };
}

// FFmpeg's one-time installation is no part of what is measured: wait for it with one probe.
inline bool waitForMediaSetup(test_support::UploadRoadStack& stack, const QString& clip)
{
    bool probed = false;
    stack.media->probeDuration(
        clip, [&](double) { probed = true; }, [&](std::optional<QString>) { probed = true; });
    if (!QTest::qWaitFor([&] { return probed; }, 600000)) {
        std::fprintf(stderr, "FFmpeg set-up did not finish\n");
        return false;
    }
    return true;
}

} // namespace vandrel::bench
