#pragma once

#include "app/services/guard/ip_restriction.h"
#include "app/services/network/network_monitor.h"

#include <QCoroTask>

#include <memory>

namespace vandrel::services {

class AuthHandler;
class IpRestrictionApi;
class IpRestrictionDialogPresenter;

class IpRestrictionImpl : public IpRestriction {
public:
    IpRestrictionImpl(std::shared_ptr<AuthHandler> authHandler, std::shared_ptr<IpRestrictionApi> api,
        std::shared_ptr<NetworkMonitor> networkMonitor, std::shared_ptr<IpRestrictionDialogPresenter> presenter);
    ~IpRestrictionImpl() override;

    void initialize(QPointer<QObject> context) override;
    void pause() override;
    void resume() override;
    IpRestrictionStatus status() const override { return m_status; }

private:
    QCoro::Task<void> check();
    // Whether a check may run, and whether its answer may still open the dialog.
    bool mayCheck() const;

    std::shared_ptr<AuthHandler> m_authHandler;
    std::shared_ptr<IpRestrictionApi> m_api;
    std::shared_ptr<NetworkMonitor> m_networkMonitor;
    std::shared_ptr<IpRestrictionDialogPresenter> m_presenter;
    NetworkMonitor::ListenerId m_networkListener = 0;
    IpRestrictionStatus m_status = IpRestrictionStatus::suspend;
    QPointer<QObject> m_context;
    // Bumped by every pause, so an answer to a check from before it opens nothing.
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::services
