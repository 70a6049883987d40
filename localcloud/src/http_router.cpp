/*
 * Registers handlers on the HTTP server, each wrapped so that every request passes the control
 * plane before and after its handler. wrap logs the request and gets a sequence number, then asks
 * for a scripted fault for the method and path. A fault can stall, close the connection, replace
 * the reply or cut the body short; otherwise the handler runs under the shared state mutex, and
 * its exceptions become replies. The final status is then recorded under the same sequence number.
 * Methods that take a body also go through input::withBody. addFallbacks belongs after every real
 * route, because the library tries patterns in the order they were registered.
 */
#include "http_router.h"

#include "connection.h"
#include "http_error.h"
#include "request_input.h"

#include <iostream>

namespace localcloud {

// Holds references only, so the server, the control plane and the mutex must outlive the router
// and every handler it registers.
HttpRouter::HttpRouter(httplib::Server& server, ControlPlane& control, std::mutex& stateMutex)
    : m_server(server)
    , m_control(control)
    , m_stateMutex(stateMutex)
{
}

void HttpRouter::get(const std::string& pattern, Handler handler)
{
    // GET has no body to limit, so it skips input::withBody.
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
    // DELETE may carry a body, so it is limited like POST, PUT and PATCH.
    m_server.Delete(pattern, input::withBody(wrap(std::move(handler))));
}

void HttpRouter::addFallbacks()
{
    // Throwing, not writing a reply, sends the 404 through wrap's HttpError path, so unmatched
    // requests are logged and can be faulted like real ones.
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
    // The lambda captures this, so the router must live as long as the server can call it.
    return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        // The request is logged before any fault is applied, so stalled, closed and faulted
        // requests all appear in the log.
        const std::uint64_t seq = m_control.record(request);
        const std::optional<ScriptedFault> fault = m_control.takeFault(request.method, request.path);
        // The stall runs before the state lock is taken, so it does not block other handlers. A
        // false result means the control plane is stopping, and the request gets a 503.
        if (fault && fault->stallMs > 0 && !m_control.stall(fault->stallMs)) {
            response.status = 503;
            response.set_content(R"({"success":false,"message":"stopping"})", "application/json");
            m_control.recordStatus(seq, response.status);
            return;
        }
        // A closing fault answers nothing at all. Its status is recorded as 0, since no reply was
        // sent.
        if (fault && fault->close) {
            shutDownConnection(request.local_port, request.remote_port);
            m_control.recordStatus(seq, 0);
            return;
        }
        // A status fault replaces the handler completely, so the handler never runs and the state
        // stays unchanged.
        if (fault && fault->status != 0) {
            response.status = fault->status;
            response.set_content(fault->body.value_or(std::string()), fault->contentType.c_str());
            for (const auto& [name, value] : fault->headers) {
                response.set_header(name.c_str(), value);
            }
        } else {
            try {
                // The lock lives only inside the try, so it is released before either catch builds
                // the error reply.
                std::lock_guard lock(m_stateMutex);
                handler(request, response);
            } catch (const HttpError& error) {
                // The response is reset so that headers or body the handler had already written do
                // not leak into the error reply.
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
        // A drop can cut short a handler's reply or a fault's. The fault's body replaces the
        // handler's only when the fault set no status, because a status fault has already set it.
        if (fault && fault->drop) {
            if (fault->body && fault->status == 0) {
                response.body = *fault->body;
            }
            applyDrop(response);
        }
        // -1 means nothing set a status, and the library then sends 200, so 200 is what gets
        // recorded.
        m_control.recordStatus(seq, response.status == -1 ? 200 : response.status);
    };
}

void HttpRouter::applyDrop(httplib::Response& response)
{
    // Announce the whole length, send half of it, then give up: the client sees the connection end
    // in the middle of the body.
    std::string body = std::move(response.body);
    // A body shorter than two bytes would have nothing to cut, since half of 1 is 0. It becomes
    // 4096 bytes, so 2048 of them are sent.
    if (body.size() < 2) {
        body.assign(4096, 'x');
    }
    response.body.clear();
    // The content type is kept, defaulting to application/octet-stream, and the header is erased
    // so that set_content_provider sets it once.
    std::string contentType = response.get_header_value("Content-Type").empty()
        ? std::string("application/octet-stream")
        : response.get_header_value("Content-Type");
    response.headers.erase("Content-Type");
    const std::size_t total = body.size();
    // The declared length is the full size, but the first call writes only half. Returning false
    // on the next call, at that offset, ends the connection short of the length announced.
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
