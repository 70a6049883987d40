/*
 * Opens the auto-logout countdown dialog over the context's widget and hands back its answer.
 */
#include "app/screens/guard/auto_logout_countdown_presenter.h"

#include "app/screens/guard/auto_logout_dialog.h"

#include <QWidget>

namespace vandrel::screens {

QCoro::Task<std::optional<services::AutoLogoutDialogResult>> AutoLogoutCountdownPresenter::show(
    QPointer<QObject> context, int countdownSeconds)
{
    // A context that is gone or is not a widget gives a null parent, and show() then falls back to
    // the root navigator.
    auto* dialog = new AutoLogoutDialog(qobject_cast<QWidget*>(context.data()), countdownSeconds);
    co_return co_await dialog->show();
}

} // namespace vandrel::screens
