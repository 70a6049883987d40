#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace localcloud {

// A deadline on each request body as a whole: the body must have arrived within kAllowance plus one
// second for every kMinBytesPerSecond of it received so far. A connection whose body is late is shut
// down, however it trickles in (a few bytes of body, of a chunk's size line or of a form at a time),
// since the read time-out alone ends only a connection that sends nothing at all; each such
// connection holds one of the server's workers, and enough of them keep every other client waiting.
//
// What the values allow: a client on loopback never pauses mid-body (the read time-out would end
// it), and the largest body, a 512 MiB upload, gets over half an hour, where loopback carries it in
// seconds even from a sanitizer build on a machine whose every core is busy. A sender of a few bytes
// a second is cut off after kAllowance.
class BodyDeadlines {
public:
    static constexpr std::chrono::seconds kAllowance { 10 };
    static constexpr std::uint64_t kMinBytesPerSecond = 256 * 1024;

    class Watch {
    public:
        // Bytes of the body that have arrived; each extends the deadline.
        void received(std::size_t bytes) { m_bytes += bytes; }

    private:
        friend class BodyDeadlines;
        Watch(int localPort, int remotePort);
        std::chrono::steady_clock::time_point deadline() const;

        int m_localPort;
        int m_remotePort;
        std::chrono::steady_clock::time_point m_start;
        std::atomic<std::uint64_t> m_bytes { 0 };
        bool m_expired = false;
    };

    BodyDeadlines();
    ~BodyDeadlines();
    BodyDeadlines(const BodyDeadlines&) = delete;
    BodyDeadlines& operator=(const BodyDeadlines&) = delete;

    // The one of the process, whose thread shuts late connections down.
    static BodyDeadlines& instance();

    // Starts the deadline of the request's body, before any of it is read.
    std::shared_ptr<Watch> watch(const httplib::Request& request);
    // Ends it once the body is read or given up; true when the deadline passed first, and the
    // connection was shut down.
    bool release(const std::shared_ptr<Watch>& watch);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<std::shared_ptr<Watch>> m_watches;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace localcloud
