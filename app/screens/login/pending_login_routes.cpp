#include "app/screens/login/pending_login_routes.h"

#include "app/screens/guard/auto_logout_dialog.h"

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

QCoro::Task<> showSessionExpiredNotice(QWidget* context)
{
    co_await AutoLogoutDialog::expired(context)->show();
}

} // namespace vandrel::screens
