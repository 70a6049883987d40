/*
 * Connectivity whose state the test sets. Checks answer with `current` and are counted, and
 * emitChange both updates `current` and calls every listener with the new results.
 */
#pragma once

#include "platform/plugins/connectivity/connectivity.h"

#include <map>

namespace vandrel::test_support {

// Connectivity whose current state and change events the test scripts.
class FakeConnectivity : public platform::Connectivity {
public:
    QCoro::Task<QList<platform::ConnectivityResult>> checkConnectivity() override
    {
        ++checkCount;
        co_return current;
    }
    ListenerId listen(Listener listener) override
    {
        m_listeners.emplace(++m_nextId, std::move(listener));
        return m_nextId;
    }
    void cancel(ListenerId id) override { m_listeners.erase(id); }

    // Delivers one change event to every subscriber.
    void emitChange(QList<platform::ConnectivityResult> results)
    {
        // `current` is updated before any listener runs, so a listener that checks again sees the
        // new state. The copy lets a listener cancel itself while it is being called.
        current = results;
        const auto copy = m_listeners;
        for (const auto& [id, listener] : copy) {
            listener(results);
        }
    }
    int subscriberCount() const { return int(m_listeners.size()); }

    QList<platform::ConnectivityResult> current { platform::ConnectivityResult::wifi };
    int checkCount = 0;

private:
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextId = 0;
};

} // namespace vandrel::test_support
