/*
 * Shows a file-open dialog without a nested event loop and resumes when it finishes. It yields the
 * selected paths on acceptance, and nothing on rejection or when the dialog was destroyed while
 * open.
 */
#include "platform/plugins/file_dialog/qt_file_open_dialog.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace vandrel::platform {

const QString QtFileOpenDialog::kObjectName = QStringLiteral("file_open_dialog");

QtFileOpenDialog::QtFileOpenDialog(std::function<QWidget*()> owner)
    : m_owner(std::move(owner))
{
}

QCoro::Task<std::optional<QStringList>> QtFileOpenDialog::pickFiles(FileOpenOptions options)
{
    QWidget* owner = m_owner ? m_owner() : nullptr;
    QPointer<QFileDialog> dialog = new QFileDialog(owner, options.title);
    dialog->setObjectName(kObjectName);
    // The dialog must outlive its closing so selectedFiles() can still be read after finished;
    // deleteLater frees it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(options.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilters(options.nameFilters);
    // Without an owner there is no window to block, so the whole application is blocked instead.
    dialog->setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (dialog.isNull()) {
        // The owner went away with the dialog.
        co_return std::nullopt;
    }
    std::optional<QStringList> chosen;
    if (result == QDialog::Accepted) {
        chosen = dialog->selectedFiles();
    }
    dialog->deleteLater();
    co_return chosen;
}

} // namespace vandrel::platform
