#pragma once

#include "platform/plugins/connectivity/connectivity.h"

#include <QObject>

#include <map>

class QNetworkInformation;

namespace vandrel::platform {

// Connectivity from Qt's network-information backend. A machine without a backend, or a backend
// that does not know, reads as connected: a guess of "offline" would block work that may well
// succeed, while a wrong "online" only costs a failed request.
class QtConnectivity : public QObject, public Connectivity {
    Q_OBJECT
public:
    explicit QtConnectivity(QObject* parent = nullptr);

    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override;
    ListenerId listen(Listener listener) override;
    void cancel(ListenerId id) override;

    // The results for the backend's current state (or for no backend).
    static QList<ConnectivityResult> currentResults(const QNetworkInformation* information);

private:
    void publish();

    QNetworkInformation* m_information = nullptr;
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextId = 0;
};

} // namespace vandrel::platform
