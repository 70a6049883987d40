/*
 * The NetworkMonitor over the platform connectivity plugin, holding the latest connected flag, the
 * plugin subscription and the listener list.
 */
#pragma once

#include "app/services/network/network_monitor.h"
#include "platform/core/listener_list.h"
#include "platform/plugins/connectivity/connectivity.h"

#include <memory>
#include <optional>

namespace vandrel::services {

class NetworkMonitorImpl : public NetworkMonitor {
public:
    explicit NetworkMonitorImpl(std::shared_ptr<platform::Connectivity> connectivity);
    ~NetworkMonitorImpl() override;

    QCoro::Task<void> initialize() override;
    bool isConnected() const override { return m_isConnected; }
    ListenerId addListener(Listener listener) override;
    void removeListener(ListenerId id) override;

    bool isInitialized() const { return m_initialized; }

private:
    void onChanged(const QList<platform::ConnectivityResult>& results);

    std::shared_ptr<platform::Connectivity> m_connectivity;
    // Set when the first initialize starts, so a second call while the first awaits does nothing.
    bool m_initializing = false;
    // True only once initialize has read the state and subscribed; isInitialized reports it.
    bool m_initialized = false;
    // False until the first read in initialize.
    bool m_isConnected = false;
    // Empty until initialize subscribes; the destructor cancels it only when set.
    std::optional<platform::Connectivity::ListenerId> m_subscription;
    platform::ListenerList<bool> m_listeners;
};

} // namespace vandrel::services
