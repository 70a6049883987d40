#include "app/screens/login/pending_login_routes.h"

#include "app/screens/view_common/error_dialog.h"
#include "app/services/localization/localization.h"

namespace vandrel::screens {

// Temporary until the single-sign-on, company-domain and troubleshooting screens land.
QWidget* createLoginSsoPage(const QString&, const services::CheckIdpResult&)
{
    return nullptr;
}

QWidget* createLoginDomainPage()
{
    return nullptr;
}

QCoro::Task<> showTroubleshootingDialog(QWidget*)
{
    co_return;
}

// Temporary until the auto-logout dialog's expired form lands with the home page.
QCoro::Task<> showSessionExpiredNotice(QWidget* context)
{
    const services::AppError error { 206, services::translate(QStringLiteral("error_206_login_session_expired")) };
    const ErrorDialog dialog(context, error, QStringLiteral("OK"));
    co_await dialog.show();
}

} // namespace vandrel::screens
