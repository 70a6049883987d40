// A program that runs one long FFmpeg job through the runner and waits, to be killed by a test.
#include "app/services/media/ffmpeg_runner.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: ffmpeg_runner_child <ffmpeg> <output>\n");
        return 2;
    }
    // Ten minutes of test picture at its own pace, written where the test looks.
    vandrel::services::FFmpegRunner runner(arguments[1],
        { "-nostdin", "-nostats", "-loglevel", "quiet", "-re", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10",
            "-t", "600", "-c:v", "libx264", "-preset", "ultrafast", "-y", arguments[2] });
    auto run = runner.run();
    return application.exec();
}
