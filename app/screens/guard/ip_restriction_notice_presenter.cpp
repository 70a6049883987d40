/*
 * Adapts the service-side presenter to IpRestrictionDialog by forwarding to its static members, so
 * isShowing reports the dialog's own process-wide flag.
 */
#include "app/screens/guard/ip_restriction_notice_presenter.h"

#include "app/screens/guard/ip_restriction_dialog.h"

#include <QWidget>

namespace vandrel::screens {

bool IpRestrictionNoticePresenter::isShowing() const
{
    return IpRestrictionDialog::isShowing();
}

QCoro::Task<void> IpRestrictionNoticePresenter::show(QPointer<QObject> context, QString clientIP)
{
    // A context that is gone or is not a widget becomes null, and the dialog then falls back to
    // the root navigator.
    co_await IpRestrictionDialog::show(qobject_cast<QWidget*>(context.data()), std::move(clientIP));
}

} // namespace vandrel::screens
