#include "http_router.h"

#include "http_error.h"
#include "request_input.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <iostream>

namespace localcloud {

namespace {

int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return -1;
}

// The server hands handlers no socket, so the request's connection is found among the process's
// sockets by its two ports and shut down: the client sees it close before any answer, and the
// answer the server writes afterwards goes nowhere.
void closeConnectionOf(const httplib::Request& request)
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(folder)) {
            continue;
        }
        sockaddr_storage local {};
        sockaddr_storage peer {};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;
        }
        if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
            shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    closedir(folder);
}

} // namespace

HttpRouter::HttpRouter(httplib::Server& server, ControlPlane& control, std::mutex& stateMutex)
    : m_server(server)
    , m_control(control)
    , m_stateMutex(stateMutex)
{
}

void HttpRouter::get(const std::string& pattern, Handler handler)
{
    m_server.Get(pattern, wrap(std::move(handler)));
}
void HttpRouter::post(const std::string& pattern, Handler handler)
{
    m_server.Post(pattern, input::withBody(wrap(std::move(handler))));
}
void HttpRouter::put(const std::string& pattern, Handler handler)
{
    m_server.Put(pattern, input::withBody(wrap(std::move(handler))));
}
void HttpRouter::patch(const std::string& pattern, Handler handler)
{
    m_server.Patch(pattern, input::withBody(wrap(std::move(handler))));
}
void HttpRouter::del(const std::string& pattern, Handler handler)
{
    m_server.Delete(pattern, input::withBody(wrap(std::move(handler))));
}

void HttpRouter::addFallbacks()
{
    const Handler notFound = [](const httplib::Request&, httplib::Response&) {
        throw HttpError(404, Json { { "success", false }, { "message", "not found" } }.dump());
    };
    get(".*", notFound);
    post(".*", notFound);
    put(".*", notFound);
    patch(".*", notFound);
    del(".*", notFound);
}

httplib::Server::Handler HttpRouter::wrap(Handler handler)
{
    return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        const std::uint64_t seq = m_control.record(request);
        const std::optional<ScriptedFault> fault = m_control.takeFault(request.method, request.path);
        if (fault && fault->stallMs > 0 && !m_control.stall(fault->stallMs)) {
            response.status = 503;
            response.set_content(R"({"success":false,"message":"stopping"})", "application/json");
            m_control.recordStatus(seq, response.status);
            return;
        }
        if (fault && fault->close) {
            closeConnectionOf(request);
            m_control.recordStatus(seq, 0);
            return;
        }
        if (fault && fault->status != 0) {
            response.status = fault->status;
            response.set_content(fault->body.value_or(std::string()), fault->contentType.c_str());
            for (const auto& [name, value] : fault->headers) {
                response.set_header(name.c_str(), value);
            }
        } else {
            try {
                std::lock_guard lock(m_stateMutex);
                handler(request, response);
            } catch (const HttpError& error) {
                response = httplib::Response();
                response.status = error.status();
                response.set_content(error.body(), error.contentType().c_str());
            } catch (const std::exception& error) {
                std::cerr << "localcloud: " << request.method << " " << request.path << " failed: " << error.what()
                          << std::endl;
                response = httplib::Response();
                response.status = 500;
                response.set_content(R"({"success":false,"message":"internal error"})", "application/json");
            }
        }
        if (fault && fault->drop) {
            if (fault->body && fault->status == 0) {
                response.body = *fault->body;
            }
            applyDrop(response);
        }
        m_control.recordStatus(seq, response.status == -1 ? 200 : response.status);
    };
}

void HttpRouter::applyDrop(httplib::Response& response)
{
    // Announce the whole length, send half of it, then give up: the client sees the connection end
    // in the middle of the body.
    std::string body = std::move(response.body);
    if (body.size() < 2) {
        body.assign(4096, 'x');
    }
    response.body.clear();
    std::string contentType = response.get_header_value("Content-Type").empty()
        ? std::string("application/octet-stream")
        : response.get_header_value("Content-Type");
    response.headers.erase("Content-Type");
    const std::size_t total = body.size();
    response.set_content_provider(
        total, contentType.c_str(), [body = std::move(body)](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0) {
                sink.write(body.data(), body.size() / 2);
                return true;
            }
            return false;
        });
}

} // namespace localcloud
