#pragma once

#include "tests/support/localcloud_process.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <string>

inline std::string base64(const std::string& bytes)
{
    // Sized for EVP_EncodeBlock: four characters per started three-byte group, plus one for the
    // NUL it writes; e.g. 5 bytes give 4*((5+2)/3)+1 = 9. The resize then trims to the returned
    // length, dropping the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    out.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()))));
    return out;
}

// Plain HTTP calls to a LocalcloudProcess, for tests of localcloud's own checks.
struct LocalcloudReply {
    int status = 0; // 0: no answer
    std::string body;
    httplib::Headers headers;

    // Parses without exceptions, so a body that isn't JSON yields a discarded value instead of
    // throwing.
    nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(body, nullptr, false); }
};

class LocalcloudClient {
public:
    explicit LocalcloudClient(const vandrel::test_support::LocalcloudProcess& cloud)
        : m_client("127.0.0.1", cloud.port())
    {
        m_client.set_read_timeout(10);
    }

    LocalcloudReply send(const std::string& method, const std::string& path, const std::string& body = {},
        const httplib::Headers& headers = {}, const std::string& contentType = "application/json")
    {
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers = headers;
        request.body = body;
        // A Content-Type already in the caller's headers wins over contentType, and an empty body
        // is sent without one.
        if (!body.empty() && !request.has_header("Content-Type")) {
            request.set_header("Content-Type", contentType);
        }
        const httplib::Result result = m_client.send(request);
        if (!result) {
            // Status 0 with an empty body marks a connection or read failure, not an HTTP error.
            return {};
        }
        return { result->status, result->body, result->headers };
    }

    LocalcloudReply postJson(
        const std::string& path, const nlohmann::ordered_json& body, const httplib::Headers& headers = {})
    {
        return send("POST", path, body.dump(), headers);
    }

private:
    httplib::Client m_client;
};
