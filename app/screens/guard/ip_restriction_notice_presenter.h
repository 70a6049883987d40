#pragma once

#include "app/services/guard/ip_restriction_dialog_presenter.h"

namespace vandrel::screens {

// The guard's way to the full-screen IP-restriction page (IpRestrictionDialog) and its
// process-wide showing flag.
class IpRestrictionNoticePresenter : public services::IpRestrictionDialogPresenter {
public:
    bool isShowing() const override;
    QCoro::Task<void> show(QPointer<QObject> context, QString clientIP) override;
};

} // namespace vandrel::screens
