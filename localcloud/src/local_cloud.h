#pragma once

#include "cloud_context.h"
#include "cloud_state.h"
#include "control_plane.h"
#include "crypto.h"
#include "token_service.h"

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>

namespace localcloud {

// The whole stand-in: state, tokens, keys and the HTTP server with every route group.
class LocalCloud {
public:
    LocalCloud(const std::filesystem::path& dataDir, Json seed);

    // Binds 127.0.0.1 on the port (0: any free one); returns the port or -1.
    int bind(int port);
    // Serves until stop(); returns false when serving failed.
    bool serve();
    void stop();

private:
    void registerControlRoutes();

    httplib::Server m_server;
    std::mutex m_stateMutex;
    ControlPlane m_control;
    CloudState m_state;
    TokenService m_tokens;
    crypto::RsaKey m_rsa;
    CloudContext m_context;
    HttpRouter m_router;
    // The listening socket, caught as the server creates it.
    int m_listenSocket = -1;
};

} // namespace localcloud
