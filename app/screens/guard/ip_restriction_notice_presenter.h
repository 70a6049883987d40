#pragma once

#include "app/services/guard/ip_restriction_dialog_presenter.h"

namespace vandrel::screens {

// A plain modal notice that this network address is refused, with the process-wide showing flag.
class IpRestrictionNoticePresenter : public services::IpRestrictionDialogPresenter {
public:
    static const QString kObjectName;

    bool isShowing() const override { return s_showing; }
    QCoro::Task<void> show(QPointer<QObject> context, QString clientIP) override;

private:
    static inline bool s_showing = false;
};

} // namespace vandrel::screens
