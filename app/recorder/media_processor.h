#pragma once

#include "app/recorder/media_session.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace vandrel::recorder {

// The recorder's FFmpeg runner: one per process, reached through instance().
class MediaProcessor {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kCancelled = 255;

    virtual ~MediaProcessor() = default;

    // Runs ffmpeg with the arguments of a command text (split as splitCommand does); the last
    // argument is the output path.
    QCoro::Task<MediaSession> execute(QString command);
    // Runs ffmpeg with the arguments as they are, never through a shell.
    virtual QCoro::Task<MediaSession> executeArguments(QStringList arguments) = 0;

    // A blank outside quotes ends an argument; a ' or " not preceded by a backslash opens or closes
    // a quoted stretch and is dropped; inside a stretch the other quote and blanks are ordinary
    // characters; every other character, backslashes included, is kept.
    static QStringList splitCommand(const QString& command);

    // Created at first use (FFmpegMediaProcessorWindows at the standard FFmpeg location).
    static MediaProcessor& instance();
    // Replaces the process-wide instance (tests, benchmarks); null returns to the default.
    static void setInstance(std::shared_ptr<MediaProcessor> processor);
};

} // namespace vandrel::recorder
