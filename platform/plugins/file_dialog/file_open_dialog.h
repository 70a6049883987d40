#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::platform {

struct FileOpenOptions {
    QString title;
    // Qt-style name filters, e.g. "Videos (*.mp4 *.mov)".
    QStringList nameFilters;
    bool allowMultiple = false;
};

// The platform's file-open dialog, owned by the main window.
class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;

    // The chosen paths in the dialog's order; none when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QStringList>> pickFiles(FileOpenOptions options) = 0;
};

} // namespace vandrel::platform
