#pragma once

#include "control_plane.h"

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>

namespace localcloud {

// Registers the emulated endpoints. Every request passes the control plane first (logged, scripted
// faults applied); handlers run one at a time under the state lock, so they need no locking of their
// own, and a thrown HttpError or any other exception becomes a reply instead of a crash. A body is
// read no further than its path's limit (input::withBody).
class HttpRouter {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    HttpRouter(httplib::Server& server, ControlPlane& control, std::mutex& stateMutex);

    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    void put(const std::string& pattern, Handler handler);
    void patch(const std::string& pattern, Handler handler);
    void del(const std::string& pattern, Handler handler);

    // Answers every request that no route took with a 404, through the same logging and faults.
    void addFallbacks();

private:
    httplib::Server::Handler wrap(Handler handler);
    void applyDrop(httplib::Response& response);

    httplib::Server& m_server;
    ControlPlane& m_control;
    std::mutex& m_stateMutex;
};

} // namespace localcloud
