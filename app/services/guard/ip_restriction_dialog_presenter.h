#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vandrel::services {

// How the guard reaches the full-screen IP-restriction dialog of the screens.
class IpRestrictionDialogPresenter {
public:
    virtual ~IpRestrictionDialogPresenter() = default;

    // The process-wide "dialog is showing" flag.
    virtual bool isShowing() const = 0;
    // Shows the dialog above the context for the refused address; completes when it closes.
    virtual QCoro::Task<void> show(QPointer<QObject> context, QString clientIP) = 0;
};

} // namespace vandrel::services
