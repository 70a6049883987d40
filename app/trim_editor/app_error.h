#pragma once

#include <QString>

namespace vandrel::trim_editor {

// The trim editor's own error value, shown in its error dialog as its text form.
struct AppError {
    static constexpr int kNotEnoughDiskSpace = 700;
    static constexpr int kFFmpegError = 701;
    static constexpr int kSaveFailed = 702;

    int code = 0;
    QString message;

    QString toMessage() const;

    // The disk-space message follows the editor's current language; the FFmpeg one is fixed English.
    static AppError notEnoughDiskSpace();
    static AppError ffmpegError();
    // The edit could not be moved into the result folder; it stays in the editor.
    static AppError saveFailed();
};

} // namespace vandrel::trim_editor
