#pragma once

#include <stdexcept>
#include <string>

namespace localcloud {

// Thrown by a handler to answer with this status and body; the router turns it into the reply, so a
// bad request never leaves a half-written response or changed state behind.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, std::string body, std::string contentType = "application/json")
        : std::runtime_error(body)
        , m_status(status)
        , m_body(std::move(body))
        , m_contentType(std::move(contentType))
    {
    }

    int status() const { return m_status; }
    const std::string& body() const { return m_body; }
    const std::string& contentType() const { return m_contentType; }

private:
    int m_status;
    std::string m_body;
    std::string m_contentType;
};

} // namespace localcloud
