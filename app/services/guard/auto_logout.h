#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace vandrel::services {

enum class AutoLogoutStatus { disable, idle, taskRunning, excludePage, excludePageAndTaskRunning };

QString autoLogoutStatusName(AutoLogoutStatus status);

// Ends an idle session after the organisation's timeout, with a warning one minute before.
class AutoLogout {
public:
    // Home's logout; the flag says whether the logout is automatic.
    using LogoutAction = std::function<void(bool automatic)>;

    virtual ~AutoLogout() = default;

    virtual QCoro::Task<void> initialize(
        QPointer<QObject> context, LogoutAction logout, QString organizationId, QString userToken)
        = 0;
    virtual void setStatus(AutoLogoutStatus status) = 0;
    virtual void enterBackground() = 0;
    virtual QCoro::Task<void> enterForeground() = 0;
    virtual bool isExpired() const = 0;
};

} // namespace vandrel::services
