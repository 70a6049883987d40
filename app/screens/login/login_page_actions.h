#pragma once

#include "app/screens/login/login_route.h"
#include "app/services/model/app_error.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::screens {

// What the login chain's logic asks of the page that shows it; tests answer with a recording fake.
class LoginPageActions {
public:
    virtual ~LoginPageActions() = default;

    // Focus into the page's sink, then the short pause after which a field has let go of it.
    virtual QCoro::Task<> dismissKeyboard() = 0;
    virtual void showBusy(const QString& message) = 0;
    virtual void dismissBusy() = 0;
    // Completes when the error dialog has closed.
    virtual QCoro::Task<> showError(services::AppError error) = 0;
    // A message dialog; true for the confirm button.
    virtual QCoro::Task<bool> showMessage(
        QString message, QString title, std::optional<QString> cancelTitle, QString confirmTitle)
        = 0;
    virtual QCoro::Task<> showTroubleshooting() = 0;
    // The page's route ends and the destination takes its place.
    virtual void replaceWith(LoginRoute route) = 0;
};

} // namespace vandrel::screens
