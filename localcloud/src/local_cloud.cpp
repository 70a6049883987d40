#include "local_cloud.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/socket.h>

namespace localcloud {

namespace {

Json controlError(const std::string& message)
{
    return Json { { "error", message } };
}

} // namespace

LocalCloud::LocalCloud(const std::filesystem::path& dataDir, Json seed)
    : m_state(dataDir, seed)
    , m_tokens(dataDir, seed)
    , m_context { m_state, m_tokens, m_rsa }
    , m_router(m_server, m_control, m_stateMutex)
{
    // Large enough for the test videos, small enough that a runaway client cannot fill the disk.
    m_server.set_payload_max_length(input::kMaxUploadBody);
    // A connection holds a worker while it is open: idle and slow ones must let go soon, or a few
    // hundred of them keep every other client waiting.
    m_server.new_task_queue = [] { return new httplib::ThreadPool(128); };
    m_server.set_keep_alive_timeout(1);
    m_server.set_socket_options([this](socket_t socket) {
        httplib::default_socket_options(socket);
        if (m_listenSocket < 0) {
            m_listenSocket = socket;
        }
    });
    m_server.set_read_timeout(2, 0);
    // An announced oversize body is refused before a byte of it is read.
    m_server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        // The library hands over the request whose body it is about to read: an object of its own,
        // not a constant one, and this is the last moment to change how the body is read.
        input::readFormAsBytes(const_cast<httplib::Request&>(request));
        const std::string declared = request.get_header_value("Content-Length");
        if (declared.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        char* end = nullptr;
        const unsigned long long length = std::strtoull(declared.c_str(), &end, 10);
        if (end != nullptr && *end == '\0' && length <= input::unreadBodyLimit(request.path)) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        input::refuseAndClose(response, 413, "request body too large");
        return httplib::Server::HandlerResponse::Handled;
    });
    m_server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content(R"({"success":false,"message":"internal error"})", "application/json");
    });
}

int LocalCloud::bind(int port)
{
    const int bound
        = port == 0 ? m_server.bind_to_any_port("127.0.0.1") : (m_server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        return -1;
    }
    // The library listens with a backlog of five: a burst of connections overflows it, and every
    // dropped handshake costs its client a second before it retries.
    if (m_listenSocket >= 0) {
        ::listen(m_listenSocket, SOMAXCONN);
    }
    const std::string baseUrl = "http://127.0.0.1:" + std::to_string(bound);
    m_state.setBaseUrl(baseUrl);
    m_tokens.setBaseUrl(baseUrl);

    registerControlRoutes();
    registerMakerAdminRoutes(m_router, m_context);
    registerMakerApiRoutes(m_router, m_context);
    registerMakerPublicRoutes(m_router, m_context);
    registerIdentityToolkitRoutes(m_router, m_context);
    registerPlatformStorageRoutes(m_router, m_context);
    registerAuthingRoutes(m_router, m_context);
    registerObjectStorageRoutes(m_router, m_context);
    registerOpenIdRoutes(m_router, m_context);
    m_router.addFallbacks();
    return bound;
}

bool LocalCloud::serve()
{
    return m_server.listen_after_bind();
}

void LocalCloud::stop()
{
    m_control.stop();
    m_server.stop();
}

void LocalCloud::registerControlRoutes()
{
    // The control path is for tests only: it is neither logged nor subject to scripted faults.
    // Routes that take a body read it through input::withBody like every other route: the library
    // tries all such routes, the router's catch-all among them, before any route that it reads the
    // body for itself.
    m_server.Post(
        "/__control/faults", input::withBody([this](const httplib::Request& request, httplib::Response& response) {
            const Json body = input::parse(request.body);
            if (!body.is_object()) {
                return replyJson(response, controlError("body is not a JSON object"), 400);
            }
            try {
                replyJson(response, Json { { "id", m_control.addFault(body) } });
            } catch (const HttpError& error) {
                response.status = error.status();
                response.set_content(error.body(), "application/json");
            }
        }));
    m_server.Get("/__control/faults", [this](const httplib::Request&, httplib::Response& response) {
        replyJson(response, Json { { "faults", m_control.faults() } });
    });
    m_server.Delete("/__control/faults", input::withBody([this](const httplib::Request&, httplib::Response& response) {
        m_control.clearFaults();
        replyJson(response, Json { { "ok", true } });
    }));
    m_server.Get("/__control/requests", [this](const httplib::Request& request, httplib::Response& response) {
        replyJson(response, Json { { "requests", m_control.requests(request.get_param_value("path")) } });
    });
    m_server.Delete(
        "/__control/requests", input::withBody([this](const httplib::Request&, httplib::Response& response) {
            m_control.clearRequests();
            replyJson(response, Json { { "ok", true } });
        }));
    m_server.Get("/__control/state", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(m_stateMutex);
        replyJson(response, m_state.snapshot());
    });
    m_server.Get("/__control/seed", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(m_stateMutex);
        replyJson(response, m_state.seed());
    });
    m_server.Patch(
        "/__control/seed", input::withBody([this](const httplib::Request& request, httplib::Response& response) {
            const Json patch = input::parse(request.body);
            if (!patch.is_object()) {
                return replyJson(response, controlError("body is not a JSON merge patch object"), 400);
            }
            std::lock_guard lock(m_stateMutex);
            m_state.patchSeed(patch);
            replyJson(response, Json { { "ok", true } });
        }));
    m_server.Post(
        "/__control/token", input::withBody([this](const httplib::Request& request, httplib::Response& response) {
            const Json body = input::parse(request.body);
            if (!body.is_object() || !body.contains("email") || !body["email"].is_string()) {
                return replyJson(response, controlError("give email, and optionally kind and lifetimeSeconds"), 400);
            }
            std::lock_guard lock(m_stateMutex);
            const Json* user = m_state.userByEmail(body["email"].get<std::string>());
            if (!user) {
                return replyJson(response, controlError("no such user"), 404);
            }
            const std::string kind = body.value("kind", std::string("platform"));
            const long lifetime = body.value("lifetimeSeconds", 3600L);
            if (kind != "platform" && kind != "authing" && kind != "custom") {
                return replyJson(response, controlError("kind is platform, authing or custom"), 400);
            }
            const TokenKind tokenKind = kind == "authing" ? TokenKind::AuthingUser
                : kind == "custom"                        ? TokenKind::Custom
                                                          : TokenKind::PlatformId;
            replyJson(response, Json { { "token", m_tokens.issue(tokenKind, *user, lifetime) } });
        }));
    m_server.Post("/__control/reset", input::withBody([this](const httplib::Request&, httplib::Response& response) {
        m_control.clearFaults();
        m_control.clearRequests();
        std::lock_guard lock(m_stateMutex);
        m_state.reset();
        m_tokens.reset();
        replyJson(response, Json { { "ok", true } });
    }));
}

} // namespace localcloud
