#include "app/screens/login/pending_login_routes.h"

#include "app/screens/login/login_domain_page.h"
#include "app/screens/login/login_sso_page.h"
#include "app/screens/troubleshooting/troubleshooting_dialog.h"
#include "app/screens/view_common/error_dialog.h"
#include "app/services/localization/localization.h"

namespace vandrel::screens {

QWidget* createLoginSsoPage(const QString& email, const services::CheckIdpResult& idp)
{
    return new LoginSsoPage(email, idp);
}

QWidget* createLoginDomainPage()
{
    return new LoginDomainPage();
}

QCoro::Task<> showTroubleshootingDialog(QWidget* context)
{
    co_await TroubleshootingDialog::show(context);
}

// Temporary until the auto-logout dialog's expired form lands with the home page.
QCoro::Task<> showSessionExpiredNotice(QWidget* context)
{
    const services::AppError error { 206, services::translate(QStringLiteral("error_206_login_session_expired")) };
    const ErrorDialog dialog(context, error, QStringLiteral("OK"));
    co_await dialog.show();
}

} // namespace vandrel::screens
