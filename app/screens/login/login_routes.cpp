/*
 * Turns a login route into a new page widget for its destination, passing on the address the route
 * carries.
 */
#include "app/screens/login/login_routes.h"

#include "app/screens/login/home_route.h"
#include "app/screens/login/login_email_page.h"
#include "app/screens/login/login_forgot_page.h"
#include "app/screens/login/login_password_page.h"
#include "app/screens/login/pending_login_routes.h"

namespace vandrel::screens {

QWidget* createLoginRoutePage(const LoginRoute& route)
{
    switch (route.destination) {
    case LoginDestination::emailPage:
        return new LoginEmailPage(route.email);
    case LoginDestination::passwordPage:
        return new LoginPasswordPage(route.email);
    case LoginDestination::forgotPage:
        return new LoginForgotPage(route.email);
    case LoginDestination::ssoPage:
        // The single-sign-on page needs the identity-provider result; a route without one gives
        // null.
        return route.idp ? createLoginSsoPage(route.email, *route.idp) : nullptr;
    case LoginDestination::domainPage:
        return createLoginDomainPage();
    case LoginDestination::home:
        return createHomePage();
    }
    // Reached only by a value outside the enum's cases, which also gives null.
    return nullptr;
}

} // namespace vandrel::screens
