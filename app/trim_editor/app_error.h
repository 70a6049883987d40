#pragma once

#include <QString>

namespace vandrel::trim_editor {

// The trim editor's own error value, shown in its error dialog as its text form.
struct AppError {
    static constexpr int kNotEnoughDiskSpace = 700;
    static constexpr int kFFmpegError = 701;

    int code = 0;
    QString message;

    QString toMessage() const;

    // The disk-space message follows the editor's current language; the FFmpeg one is fixed English.
    static AppError notEnoughDiskSpace();
    static AppError ffmpegError();
};

} // namespace vandrel::trim_editor
