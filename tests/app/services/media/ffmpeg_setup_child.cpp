// One FFmpeg set-up in the standard places of whoever runs it; exit code 0 when it succeeded.
#include "app/services/media/ffmpeg_setup.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QString error;
    const auto location = vandrel::services::FFmpegLocation::standard();
    if (!vandrel::services::FFmpegSetup::installFromArchive(location, &error)) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
