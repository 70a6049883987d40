/*
 * Maps Qt's network information onto the platform's connectivity results and passes each
 * reachability or medium change on to listeners. Listeners are registered under integer ids.
 * checkConnectivity and every change compute the same one-element list from the backend's current
 * state.
 */
#include "platform/plugins/connectivity/qt_connectivity.h"

#include <QNetworkInformation>

namespace vandrel::platform {

QtConnectivity::QtConnectivity(QObject* parent)
    : QObject(parent)
{
    if (QNetworkInformation::instance() == nullptr) {
        // Without any backend, instance() stays null, and every result becomes `other`.
        QNetworkInformation::loadDefaultBackend();
    }
    m_information = QNetworkInformation::instance();
    if (m_information != nullptr) {
        // Queued, so a listener never runs inside the backend's own signal emission.
        connect(m_information, &QNetworkInformation::reachabilityChanged, this, &QtConnectivity::publish,
            Qt::QueuedConnection);
        connect(m_information, &QNetworkInformation::transportMediumChanged, this, &QtConnectivity::publish,
            Qt::QueuedConnection);
    }
}

QList<ConnectivityResult> QtConnectivity::currentResults(const QNetworkInformation* information)
{
    if (information == nullptr) {
        return { ConnectivityResult::other };
    }
    // Disconnected and Unknown decide the result alone. Any other reachability lets the medium
    // decide, for example Online over WiFi gives { wifi }.
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return { ConnectivityResult::none };
    case QNetworkInformation::Reachability::Unknown:
        return { ConnectivityResult::other };
    default:
        break;
    }
    switch (information->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return { ConnectivityResult::ethernet };
    case QNetworkInformation::TransportMedium::WiFi:
        return { ConnectivityResult::wifi };
    case QNetworkInformation::TransportMedium::Cellular:
        return { ConnectivityResult::mobile };
    case QNetworkInformation::TransportMedium::Bluetooth:
        return { ConnectivityResult::bluetooth };
    default:
        return { ConnectivityResult::other };
    }
}

QCoro::Task<QList<ConnectivityResult>> QtConnectivity::checkConnectivity()
{
    co_return currentResults(m_information);
}

Connectivity::ListenerId QtConnectivity::listen(Listener listener)
{
    // Ids start at 1 and only grow, so none is reused; cancelling an unknown id erases nothing.
    m_listeners.emplace(++m_nextId, std::move(listener));
    return m_nextId;
}

void QtConnectivity::cancel(ListenerId id)
{
    m_listeners.erase(id);
}

void QtConnectivity::publish()
{
    const auto results = currentResults(m_information);
    // The loop runs over a copy, so a listener may cancel itself or others safely. A listener
    // cancelled during the loop still gets this change.
    const auto copy = m_listeners;
    for (const auto& [id, listener] : copy) {
        listener(results);
    }
}

} // namespace vandrel::platform
