/*
 * Thin factories and dialog launchers: each creates its page or shows its dialog and, for the
 * dialogs, waits until it finishes.
 */
#include "app/screens/login/pending_login_routes.h"

#include "app/screens/guard/auto_logout_dialog.h"
#include "app/screens/login/login_domain_page.h"
#include "app/screens/login/login_sso_page.h"
#include "app/screens/troubleshooting/troubleshooting_dialog.h"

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

QCoro::Task<> showSessionExpiredNotice(QWidget* context)
{
    // The notice comes from AutoLogoutDialog's expired factory and is awaited until it closes.
    co_await AutoLogoutDialog::expired(context)->show();
}

} // namespace vandrel::screens
