#pragma once

#include "platform/plugins/file_dialog/file_open_dialog.h"

#include <functional>

class QWidget;

namespace vandrel::platform {

// A window-modal QFileDialog above the owner window; awaited, never exec()'d.
class QtFileOpenDialog : public FileOpenDialog {
public:
    // The owner is looked up when the dialog opens (the main window may not exist yet at start-up).
    explicit QtFileOpenDialog(std::function<QWidget*()> owner);

    QCoro::Task<std::optional<QStringList>> pickFiles(FileOpenOptions options) override;

    // The object name of the dialog while it is open (tests find it by this name).
    static const QString kObjectName;

private:
    std::function<QWidget*()> m_owner;
};

} // namespace vandrel::platform
