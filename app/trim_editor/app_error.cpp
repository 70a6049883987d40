/*
 * Builds the trim editor's error values and their dialog text. For example, saveFailed reads
 * "Error Code: 702, Description: The video could not be saved."
 */
#include "app/trim_editor/app_error.h"

#include "app/trim_editor/localized.h"

namespace vandrel::trim_editor {

QString AppError::toMessage() const
{
    return QStringLiteral("Error Code: %1, Description: %2").arg(code).arg(message);
}

AppError AppError::notEnoughDiskSpace()
{
    // The message is looked up when the error is created, in the language active at that moment.
    return { kNotEnoughDiskSpace, Localized::string(QStringLiteral("Editor_Not_Enough_Disk_Space")) };
}

AppError AppError::ffmpegError()
{
    return { kFFmpegError, QStringLiteral("FFmpeg Error.") };
}

AppError AppError::saveFailed()
{
    return { kSaveFailed, QStringLiteral("The video could not be saved.") };
}

} // namespace vandrel::trim_editor
