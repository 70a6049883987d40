/*
 * Enforces a minimum upload rate on request bodies. Each watched body has a deadline made of a
 * fixed allowance plus time earned by bytes received, and one thread, owned by a process-wide
 * singleton, shuts down the connection of any body past its deadline. watch registers a request by
 * its ports, and release removes it and reports whether it had already expired. A single mutex
 * guards the list and the expired flags.
 */
#include "body_deadlines.h"

#include "connection.h"

#include <algorithm>

namespace localcloud {

BodyDeadlines::Watch::Watch(int localPort, int remotePort)
    : m_localPort(localPort)
    , m_remotePort(remotePort)
    , m_start(std::chrono::steady_clock::now())
{
}

std::chrono::steady_clock::time_point BodyDeadlines::Watch::deadline() const
{
    // Each kMinBytesPerSecond bytes received pushes the deadline 1000 ms later. m_bytes is atomic,
    // so it is read without blocking writers.
    const auto earned = std::chrono::milliseconds(m_bytes.load() * 1000 / kMinBytesPerSecond);
    return m_start + kAllowance + earned;
}

BodyDeadlines::BodyDeadlines()
    : m_thread([this] { run(); })
{
}

BodyDeadlines::~BodyDeadlines()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

BodyDeadlines& BodyDeadlines::instance()
{
    static BodyDeadlines deadlines;
    return deadlines;
}

std::shared_ptr<BodyDeadlines::Watch> BodyDeadlines::watch(const httplib::Request& request)
{
    std::shared_ptr<Watch> watch(new Watch(request.local_port, request.remote_port));
    {
        std::lock_guard lock(m_mutex);
        m_watches.push_back(watch);
    }
    m_wake.notify_all();
    return watch;
}

bool BodyDeadlines::release(const std::shared_ptr<Watch>& watch)
{
    std::lock_guard lock(m_mutex);
    m_watches.remove(watch);
    // The flag is read under the same lock the thread sets it under. Once release returns false,
    // that connection can no longer be shut down.
    return watch->m_expired;
}

void BodyDeadlines::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        for (auto it = m_watches.begin(); it != m_watches.end();) {
            const auto deadline = (*it)->deadline();
            if (deadline > now) {
                next = std::min(next, deadline);
                ++it;
                continue;
            }
            // Under the lock, so that a body released meanwhile is never shut down afterwards.
            (*it)->m_expired = true;
            shutDownConnection((*it)->m_localPort, (*it)->m_remotePort);
            it = m_watches.erase(it);
        }
        // A deadline only ever moves later, so waking at the earliest one misses none.
        if (next == std::chrono::steady_clock::time_point::max()) {
            // With no watches, the thread sleeps until watch or the destructor notifies it.
            m_wake.wait(lock);
        } else {
            m_wake.wait_until(lock, next);
        }
    }
}

} // namespace localcloud
