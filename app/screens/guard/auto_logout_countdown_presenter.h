#pragma once

#include "app/services/guard/auto_logout_dialog_presenter.h"

namespace vandrel::screens {

// A plain modal countdown over the context's window: log out now, stay, or let the count run out.
class AutoLogoutCountdownPresenter : public services::AutoLogoutDialogPresenter {
public:
    static const QString kObjectName;

    QCoro::Task<std::optional<services::AutoLogoutDialogResult>> show(
        QPointer<QObject> context, int countdownSeconds) override;
};

} // namespace vandrel::screens
