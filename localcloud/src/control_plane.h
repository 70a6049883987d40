#pragma once

#include "request_input.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace localcloud {

// A fault that a test scripted for a route: the next matching requests are answered with it.
struct ScriptedFault {
    std::uint64_t id = 0;
    std::string method; // empty: any method
    std::string path; // exact path, or a prefix when prefix is set
    bool prefix = false;
    int status = 0; // 0: let the real handler answer
    std::optional<std::string> body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    int stallMs = 0; // wait this long before answering
    bool drop = false; // close the connection half way through the body
    bool close = false; // close the connection before a byte of the answer
    int remaining = -1; // how many requests it still applies to; -1: until removed
};

// What tests steer and observe: scripted faults and the log of received requests.
class ControlPlane {
public:
    // Keeps at most this much of each body in the log; uploads can be large.
    static constexpr std::size_t kMaxLoggedBody = 1024 * 1024;
    static constexpr std::size_t kMaxLoggedRequests = 2000;

    std::uint64_t record(const httplib::Request& request);
    void recordStatus(std::uint64_t seq, int status);
    std::optional<ScriptedFault> takeFault(const std::string& method, const std::string& path);

    // Waits up to ms; returns false when the server is stopping (or faults were cleared) meanwhile.
    bool stall(int ms);
    void stop();

    std::uint64_t addFault(const Json& description); // throws HttpError on a malformed description
    void clearFaults();
    Json faults() const;
    Json requests(const std::string& pathPrefix) const;
    void clearRequests();

private:
    struct Recorded {
        std::uint64_t seq = 0;
        Json entry;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint64_t m_wakeGeneration = 0;
    bool m_stopping = false;
    std::vector<ScriptedFault> m_faults;
    std::deque<Recorded> m_requests;
    std::uint64_t m_nextSeq = 1;
    std::uint64_t m_nextFaultId = 1;
};

} // namespace localcloud
