#pragma once

#include "platform/engine/binary_messenger.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

namespace vandrel::engine {

// The two ends of an engine's messenger: the plug-ins' and the application's. What one end sends
// reaches the other end's handler, and every handler call and answer is a queued call on the
// main thread.
class MessengerHub {
public:
    MessengerHub();
    ~MessengerHub();
    MessengerHub(const MessengerHub&) = delete;
    MessengerHub& operator=(const MessengerHub&) = delete;

    BinaryMessenger* platformSide();
    BinaryMessenger* appSide();

    // The hub of the engine that the application talks to (the latest one alive); null when none.
    static MessengerHub* current();

private:
    class Endpoint;
    std::unique_ptr<QObject> m_context;
    std::shared_ptr<int> m_alive;
    std::unique_ptr<Endpoint> m_platform;
    std::unique_ptr<Endpoint> m_app;
};

} // namespace vandrel::engine
