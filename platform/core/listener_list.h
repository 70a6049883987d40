#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace vandrel::platform {

// An ordered list of listener callbacks. notify() calls them in the order they were added, over a
// copy of the list as it stood when the notify began: a listener may remove itself or another
// during the notify without disturbing it (every listener of that moment still hears this change),
// and one added during a notify is first called by the next.
template <typename... Args> class ListenerList {
public:
    using Listener = std::function<void(Args...)>;
    using Id = int;

    Id add(Listener listener)
    {
        m_entries.emplace_back(++m_lastId, std::move(listener));
        return m_lastId;
    }

    void remove(Id id)
    {
        std::erase_if(m_entries, [id](const auto& entry) { return entry.first == id; });
    }

    void clear() { m_entries.clear(); }
    bool empty() const { return m_entries.empty(); }

    void notify(Args... args) const
    {
        const auto entries = m_entries;
        for (const auto& [id, listener] : entries) {
            listener(args...);
        }
    }

private:
    std::vector<std::pair<Id, Listener>> m_entries;
    Id m_lastId = 0;
};

} // namespace vandrel::platform
