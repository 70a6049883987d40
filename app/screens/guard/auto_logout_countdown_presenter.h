#pragma once

#include "app/services/guard/auto_logout_dialog_presenter.h"

namespace vandrel::screens {

// The guard's way to the countdown dialog (AutoLogoutDialog) over the context's page.
class AutoLogoutCountdownPresenter : public services::AutoLogoutDialogPresenter {
public:
    QCoro::Task<std::optional<services::AutoLogoutDialogResult>> show(
        QPointer<QObject> context, int countdownSeconds) override;
};

} // namespace vandrel::screens
