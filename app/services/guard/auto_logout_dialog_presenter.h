#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace vandrel::services {

enum class AutoLogoutDialogResult {
    // The user chose to log out.
    logout,
    // The countdown ran out.
    autoLogout,
};

// How the guard reaches the countdown dialog of the screens.
class AutoLogoutDialogPresenter {
public:
    virtual ~AutoLogoutDialogPresenter() = default;

    // Shows the countdown above the context; none when the user chose to stay.
    virtual QCoro::Task<std::optional<AutoLogoutDialogResult>> show(QPointer<QObject> context, int countdownSeconds)
        = 0;
};

} // namespace vandrel::services
