/*
 * Follows connectivity through the platform plugin. initialize reads the current state once and
 * then subscribes; every later change updates the flag and notifies the listeners; the destructor
 * cancels the subscription.
 */
#include "app/services/network/network_monitor_impl.h"

namespace vandrel::services {

namespace {

// Connected unless "none" appears among the results: a list holding "none" next to another result
// counts as disconnected, and an empty list counts as connected.
bool connectedIn(const QList<platform::ConnectivityResult>& results)
{
    return !results.contains(platform::ConnectivityResult::none);
}

} // namespace

NetworkMonitorImpl::NetworkMonitorImpl(std::shared_ptr<platform::Connectivity> connectivity)
    : m_connectivity(std::move(connectivity))
{
}

NetworkMonitorImpl::~NetworkMonitorImpl()
{
    // Cancels only once initialize has subscribed; the subscribed lambda captures this.
    if (m_subscription) {
        m_connectivity->cancel(*m_subscription);
    }
}

QCoro::Task<void> NetworkMonitorImpl::initialize()
{
    // A second call returns at once, even while the first is still awaiting, so it may finish
    // before m_initialized is true.
    if (m_initializing) {
        co_return;
    }
    m_initializing = true;
    const auto results = co_await m_connectivity->checkConnectivity();
    m_isConnected = connectedIn(results);
    m_subscription
        = m_connectivity->listen([this](const QList<platform::ConnectivityResult>& changed) { onChanged(changed); });
    // Set only after the first read and the subscription are both in place.
    m_initialized = true;
}

void NetworkMonitorImpl::onChanged(const QList<platform::ConnectivityResult>& results)
{
    m_isConnected = connectedIn(results);
    m_listeners.notify(m_isConnected);
}

NetworkMonitor::ListenerId NetworkMonitorImpl::addListener(Listener listener)
{
    return m_listeners.add(std::move(listener));
}

void NetworkMonitorImpl::removeListener(ListenerId id)
{
    m_listeners.remove(id);
}

} // namespace vandrel::services
