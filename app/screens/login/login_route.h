#pragma once

#include "app/services/model/check_idp_result.h"

#include <QString>

#include <optional>

namespace vandrel::screens {

enum class LoginDestination { emailPage, passwordPage, forgotPage, ssoPage, domainPage, home };

// Where a page of the login chain goes next, with what it hands on.
struct LoginRoute {
    LoginDestination destination = LoginDestination::emailPage;
    QString email;
    std::optional<services::CheckIdpResult> idp;
};

} // namespace vandrel::screens
