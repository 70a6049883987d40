#pragma once

#include <QCoroTask>

namespace vandrel::screens {

class LoginPageActions;

// The login pages' question after the service could not be reached: true when the user asks for
// troubleshooting, false for Ignore. Only `actions` is used, and not after the answer.
QCoro::Task<bool> askAboutServiceError(LoginPageActions& actions);

} // namespace vandrel::screens
