#pragma once

#include "app/services/guard/auto_logout.h"
#include "app/services/upload/task_executor.h"
#include "app/services/utility/clock.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace vandrel::services {

class AutoLogoutDialogPresenter;
class OrganizationSettingApi;

// The count runs only while the status is idle: no upload, no high-load page, no dialog. The
// warning timer fires 60 s before the expiry; a background stay past the expiry logs out on return.
class AutoLogoutImpl : public AutoLogout {
public:
    static constexpr int kCountdownSeconds = 60;

    AutoLogoutImpl(std::shared_ptr<TaskExecutor> taskExecutor,
        std::shared_ptr<OrganizationSettingApi> organizationSettingApi,
        std::shared_ptr<AutoLogoutDialogPresenter> presenter,
        std::shared_ptr<Clock> clock = std::make_shared<SystemClock>());
    ~AutoLogoutImpl() override;

    QCoro::Task<void> initialize(
        QPointer<QObject> context, LogoutAction logout, QString organizationId, QString userToken) override;
    void setStatus(AutoLogoutStatus status) override;
    void enterBackground() override;
    QCoro::Task<void> enterForeground() override;
    bool isExpired() const override;

    std::optional<AutoLogoutStatus> status() const { return m_status; }
    int timeoutSeconds() const { return m_timeoutSeconds; }
    std::optional<QDateTime> expiry() const { return m_expiry; }
    bool hasWarningTimer() const { return m_warningTimer != nullptr; }

private:
    void startTimer();
    void stopTimer(bool keepExpiry);
    void onExecutorChanged();
    QCoro::Task<void> warn();
    void logout(bool automatic);

    std::shared_ptr<TaskExecutor> m_taskExecutor;
    std::shared_ptr<OrganizationSettingApi> m_organizationSettingApi;
    std::shared_ptr<AutoLogoutDialogPresenter> m_presenter;
    std::shared_ptr<Clock> m_clock;

    std::optional<AutoLogoutStatus> m_status;
    int m_timeoutSeconds = 0;
    std::optional<QDateTime> m_expiry;
    std::unique_ptr<OneShotTimer> m_warningTimer;
    QPointer<QObject> m_context;
    LogoutAction m_logout;
    std::optional<TaskExecutor::ListenerId> m_executorListener;
    // Bumped by every initialize: a settings answer or a dialog from an earlier sign-in is dropped.
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::services
