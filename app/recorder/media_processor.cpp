/*
 * Implements the process-wide FFmpeg runner. execute splits a command text into arguments and
 * passes them to the subclass's executeArguments. instance and setInstance share one static slot,
 * which instance fills with an FFmpegMediaProcessorWindows on first use unless setInstance has
 * already put another processor there.
 */
#include "app/recorder/media_processor.h"

#include "app/recorder/ffmpeg_media_processor_windows.h"

namespace vandrel::recorder {

namespace {

// A function-local static, so the slot exists before its first use; setInstance(nullptr) empties
// it and the next instance call builds the default again.
std::shared_ptr<MediaProcessor>& current()
{
    static std::shared_ptr<MediaProcessor> processor;
    return processor;
}

} // namespace

QCoro::Task<MediaSession> MediaProcessor::execute(QString command)
{
    co_return co_await executeArguments(splitCommand(command));
}

// Example: ffmpeg -i 'my clip.mp4' out.mp4 splits into ffmpeg, -i, my clip.mp4 and out.mp4.
QStringList MediaProcessor::splitCommand(const QString& command)
{
    QStringList arguments;
    QString argument;
    bool hasArgument = false;
    QChar quote;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        // Only the single character before the quote is checked, and that backslash stays in the
        // argument: a\"b gives the one argument a\"b.
        const bool escaped = i > 0 && command.at(i - 1) == QLatin1Char('\\');
        if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && !escaped) {
            if (quote.isNull()) {
                quote = c;
                // Opening a quote marks an argument as begun, so '' on its own yields one empty
                // argument.
                hasArgument = true;
                continue;
            }
            if (quote == c) {
                quote = QChar();
                continue;
            }
        }
        if (c == QLatin1Char(' ') && quote.isNull()) {
            if (hasArgument) {
                arguments.append(argument);
                argument.clear();
                hasArgument = false;
            }
            continue;
        }
        argument.append(c);
        hasArgument = true;
    }
    if (hasArgument) {
        arguments.append(argument);
    }
    return arguments;
}

MediaProcessor& MediaProcessor::instance()
{
    auto& processor = current();
    if (!processor) {
        processor = std::make_shared<FFmpegMediaProcessorWindows>();
    }
    return *processor;
}

void MediaProcessor::setInstance(std::shared_ptr<MediaProcessor> processor)
{
    current() = std::move(processor);
}

} // namespace vandrel::recorder
