#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vandrel::platform {

// An ordered list of listener callbacks. notify() calls them in the order they were added, over a
// copy of the list: a listener may remove itself or another during the notify (a removed one that
// has not been called yet is skipped), and one added during a notify is first called by the next.
template <typename... Args> class ListenerList {
public:
    using Listener = std::function<void(Args...)>;
    using Id = int;

    Id add(Listener listener)
    {
        const Id id = ++m_lastId;
        m_entries.push_back(std::make_shared<Entry>(Entry { id, std::move(listener) }));
        return id;
    }

    void remove(Id id)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                m_entries.erase(it);
                return;
            }
        }
    }

    void clear()
    {
        for (const auto& entry : m_entries) {
            entry->removed = true;
        }
        m_entries.clear();
    }

    bool empty() const { return m_entries.empty(); }

    void notify(Args... args) const
    {
        const auto entries = m_entries;
        for (const auto& entry : entries) {
            if (!entry->removed) {
                entry->listener(args...);
            }
        }
    }

private:
    struct Entry {
        Id id;
        Listener listener;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Entry>> m_entries;
    Id m_lastId = 0;
};

} // namespace vandrel::platform
