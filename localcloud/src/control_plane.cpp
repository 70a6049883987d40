/*
 * Keeps the state that tests steer and read: a bounded log of received requests and a list of
 * scripted faults, both under one mutex shared by handler threads and control requests. record
 * logs a request and returns a sequence number, which recordStatus later uses to attach the
 * answer's status. takeFault gives a handler the first fault that matches its method and path,
 * counting down the fault's uses. stall sleeps for a fault's delay but ends early when stop or
 * clearFaults signal the condition variable.
 */
#include "control_plane.h"

#include "crypto.h"

#include <chrono>
#include <ctime>

namespace localcloud {

namespace {

// Checks only the shape of UTF-8: each lead byte announces zero to three continuation bytes of the
// form 10xxxxxx, and a lead byte of the form 10xxxxxx or 11111xxx fails.
bool isUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
        } else {
            return false;
        }
        // The last continuation byte would sit at i + extra; e.g. a three-byte lead at the last
        // but one position fails here.
        if (i + extra >= text.size() && extra > 0) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

Json controlError(const std::string& message)
{
    return Json { { "error", message } };
}

} // namespace

std::uint64_t ControlPlane::record(const httplib::Request& request)
{
    Json entry;
    entry["seq"] = 0;
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers) {
        // Keep the header names as sent, but one entry per name: repeated headers are joined.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
            continue;
        }
        // Repeated names are joined in arrival order, e.g. two X-A headers with values a and b
        // become "a, b".
        if (headers.contains(name)) {
            headers[name] = headers[name].get<std::string>() + ", " + value;
        } else {
            headers[name] = value;
        }
    }
    Json query = Json::object();
    // From the request line only: a form body's fields are in request.params too.
    const std::size_t mark = request.target.find('?');
    if (mark != std::string::npos) {
        httplib::Params params;
        httplib::detail::parse_query_text(request.target.substr(mark + 1), params);
        // A repeated query name keeps its last value.
        for (const auto& [name, value] : params) {
            query[name] = value;
        }
    }
    // Only the first 1 MiB is logged, while bodySize still gives the full length. A cut that
    // splits a multibyte character makes the logged part fail isUtf8, so it is stored as base64.
    const bool truncated = request.body.size() > kMaxLoggedBody;
    const std::string body = truncated ? request.body.substr(0, kMaxLoggedBody) : request.body;
    entry["method"] = request.method;
    entry["path"] = request.path;
    entry["query"] = std::move(query);
    entry["headers"] = std::move(headers);
    if (isUtf8(body)) {
        entry["body"] = body;
    } else {
        entry["bodyBase64"] = crypto::base64Encode(body);
    }
    entry["bodySize"] = request.body.size();
    entry["bodyTruncated"] = truncated;
    entry["remoteAddr"] = request.remote_addr;
    entry["remotePort"] = request.remote_port;
    // Wall-clock seconds since the epoch.
    entry["time"] = static_cast<std::int64_t>(std::time(nullptr));

    // The entry is built before the lock is taken, so the lock covers only numbering and the
    // queue; seq values rise in the order entries are stored.
    std::lock_guard lock(m_mutex);
    const std::uint64_t seq = m_nextSeq++;
    entry["seq"] = seq;
    m_requests.push_back({ seq, std::move(entry) });
    // Past 2000 entries the oldest are dropped, so a later recordStatus for them finds nothing.
    while (m_requests.size() > kMaxLoggedRequests) {
        m_requests.pop_front();
    }
    return seq;
}

void ControlPlane::recordStatus(std::uint64_t seq, int status)
{
    std::lock_guard lock(m_mutex);
    // Searched from the newest end; when the entry was already dropped or cleared, the status is
    // discarded.
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it) {
        if (it->seq == seq) {
            it->entry["status"] = status;
            return;
        }
    }
}

std::optional<ScriptedFault> ControlPlane::takeFault(const std::string& method, const std::string& path)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // A fault without a method matches any method, and a GET fault also matches HEAD.
        const bool methodMatches
            = it->method.empty() || it->method == method || (it->method == "GET" && method == "HEAD");
        // rfind at position 0 is a starts-with test, e.g. the prefix /v1 matches /v1/a and also
        // /v10.
        const bool pathMatches = it->prefix ? path.rfind(it->path, 0) == 0 : path == it->path;
        if (!methodMatches || !pathMatches) {
            continue;
        }
        // The copy is taken before the count goes down, so the caller gets the fault as it was.
        ScriptedFault fault = *it;
        // Only positive counts go down: e.g. times 2 serves two requests, and the fault is removed
        // on the second. Negative counts never reach zero, so those faults last until clearFaults.
        if (it->remaining > 0 && --it->remaining == 0) {
            m_faults.erase(it);
        }
        // Faults are checked in the order they were added, and the first match wins.
        return fault;
    }
    return std::nullopt;
}

bool ControlPlane::stall(int ms)
{
    std::unique_lock lock(m_mutex);
    // Remembering the generation lets clearFaults end this wait, and the predicate absorbs
    // spurious wake-ups. The result is true only when the whole time passed; ms 0 returns true at
    // once unless the server is already stopping.
    const std::uint64_t generation = m_wakeGeneration;
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopping || m_wakeGeneration != generation; });
    return !m_stopping && m_wakeGeneration == generation;
}

void ControlPlane::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock and the waiters are notified after it is released;
        // stall's predicate sees the flag either way.
        m_stopping = true;
    }
    m_wake.notify_all();
}

std::uint64_t ControlPlane::addFault(const Json& d)
{
    ScriptedFault fault;
    try {
        // at throws when path is missing, and get throws when it is not text; both become a 400
        // below.
        fault.path = d.at("path").get<std::string>();
        if (fault.path.empty() || fault.path[0] != '/') {
            // This HttpError is not a Json::exception, so it passes the catch unchanged.
            throw HttpError(400, controlError("path must start with /").dump());
        }
        fault.method = d.value("method", std::string());
        fault.prefix = d.value("match", std::string("exact")) == "prefix";
        fault.status = d.value("status", 0);
        if (d.contains("body") && !d["body"].is_null()) {
            // A body that is not text is stored as its JSON text, e.g. {"a":1} becomes exactly
            // that string.
            fault.body = d["body"].is_string() ? d["body"].get<std::string>() : d["body"].dump();
        }
        fault.contentType = d.value("contentType", std::string("application/json"));
        if (d.contains("headers")) {
            for (const auto& [name, value] : d["headers"].items()) {
                // A header value that is not text throws, and it is reported as a bad fault.
                fault.headers.emplace_back(name, value.get<std::string>());
            }
        }
        fault.stallMs = d.value("stallMs", 0);
        fault.drop = d.value("drop", false);
        fault.close = d.value("close", false);
        // times defaults to -1, meaning unlimited.
        fault.remaining = d.value("times", -1);
    } catch (const Json::exception& e) {
        throw HttpError(400, controlError(std::string("bad fault: ") + e.what()).dump());
    }
    // status 0 lets the real handler answer; any other status must be from 100 to 599. times 0
    // would never apply, so it is refused.
    if ((fault.status != 0 && (fault.status < 100 || fault.status > 599)) || fault.stallMs < 0
        || fault.remaining == 0) {
        throw HttpError(400, controlError("bad fault: status, stallMs or times out of range").dump());
    }
    // A fault must do something: answer, delay, drop or close.
    if (fault.status == 0 && fault.stallMs == 0 && !fault.drop && !fault.close) {
        throw HttpError(400, controlError("bad fault: give status, stallMs, drop or close").dump());
    }
    std::lock_guard lock(m_mutex);
    // Ids are assigned under the lock and are never reused within the process.
    fault.id = m_nextFaultId++;
    m_faults.push_back(fault);
    return fault.id;
}

void ControlPlane::clearFaults()
{
    {
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        ++m_wakeGeneration; // releases requests that are stalled now
    }
    m_wake.notify_all();
}

Json ControlPlane::faults() const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const auto& fault : m_faults) {
        // times reports the remaining count.
        list.push_back(Json { { "id", fault.id }, { "method", fault.method }, { "path", fault.path },
            { "match", fault.prefix ? "prefix" : "exact" }, { "status", fault.status }, { "stallMs", fault.stallMs },
            { "drop", fault.drop }, { "close", fault.close }, { "times", fault.remaining } });
    }
    return list;
}

Json ControlPlane::requests(const std::string& pathPrefix) const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const auto& recorded : m_requests) {
        // An empty prefix lists every logged request, oldest first.
        if (recorded.entry["path"].get<std::string>().rfind(pathPrefix, 0) == 0) {
            list.push_back(recorded.entry);
        }
    }
    return list;
}

void ControlPlane::clearRequests()
{
    std::lock_guard lock(m_mutex);
    // Sequence numbers keep counting after a clear, so seq values never repeat.
    m_requests.clear();
}

} // namespace localcloud
