/*
 * Helpers that read a client's request for the local server. They bound the body by route, refuse
 * a body that is too large, too slow or malformed and close its connection, and parse JSON with a
 * nesting limit before route code picks fields out of it. readFormAsBytes runs before routing and
 * moves a multipart form's Content-Type into a private header. withBody then reads the body as
 * plain bytes, puts the type back and hands the route its own copy of the request. The field
 * readers throw HttpError whose text comes from the caller's errorBody.
 */
#include "request_input.h"

#include "body_deadlines.h"

#include <memory>

namespace localcloud {

void replyJson(httplib::Response& response, const Json& body, int status)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

namespace input {

std::string urlEncode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high nibble then the low nibble pick hex digits, so a space (0x20) becomes "%20"
            // and '/' (0x2F) becomes "%2F". Each byte of a multi-byte UTF-8 character is encoded
            // on its own.
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0f]);
        }
    }
    return out;
}

Json restError(const std::string& message)
{
    return Json { { "success", false }, { "message", message } };
}

std::size_t unreadBodyLimit(const std::string& path)
{
    // rfind with position 0 only matches at the start, so this is a prefix test. "/v0/b/bucket/o"
    // gets the 512 MiB upload limit, and any other path gets 16 × 1 MiB.
    if (path.rfind("/v0/b/", 0) == 0 || path.rfind("/oss/", 0) == 0) {
        return kMaxUploadBody;
    }
    return 16 * kMaxJsonBody;
}

void refuseAndClose(httplib::Response& response, int status, const std::string& message)
{
    // A handler cannot close the connection; a content provider that reports a failure once the
    // whole answer is written makes the library close it. Left open, the connection would have the
    // unread rest of the body taken for the next request.
    auto refusal = std::make_shared<const std::string>(restError(message).dump());
    // Starts from a fresh response, so headers or content already set by the route are dropped
    // before the refusal is written.
    response = httplib::Response();
    response.status = status;
    response.set_header("Connection", "close");
    // The text is held by a shared pointer captured in the provider, because the library calls the
    // provider after this function has returned.
    response.set_content_provider(refusal->size(), "application/json",
        [refusal](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            sink.write(refusal->data() + offset, length);
            return false;
        });
}

namespace {

// Where readFormAsBytes keeps a form's Content-Type while its body is read.
constexpr char kFormTypeHeader[] = "X-Localcloud-Form-Content-Type";

} // namespace

void readFormAsBytes(httplib::Request& request)
{
    // A client's own header of that name would pass for a form.
    const std::string formType = request.is_multipart_form_data() ? request.get_header_value("Content-Type") : "";
    // Erased whether or not the request is a form, so the header can only come from the lines
    // below.
    request.headers.erase(kFormTypeHeader);
    if (!formType.empty()) {
        request.headers.erase("Content-Type");
        request.set_header(kFormTypeHeader, formType);
        // The body is then read as an opaque byte stream, not parsed as multipart.
        request.set_header("Content-Type", "application/octet-stream");
    }
}

httplib::Server::HandlerWithContentReader withBody(httplib::Server::Handler handler)
{
    return [handler = std::move(handler)](
               const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& content) {
        const std::size_t limit = unreadBodyLimit(request.path);
        // A copy, because the incoming request is const and its headers and body must change
        // before the route sees them.
        httplib::Request received = request;
        if (received.has_header(kFormTypeHeader)) {
            received.headers.erase("Content-Type");
            received.set_header("Content-Type", request.get_header_value(kFormTypeHeader));
            received.headers.erase(kFormTypeHeader);
        }
        bool oversize = false;
        std::size_t total = 0;
        BodyDeadlines& deadlines = BodyDeadlines::instance();
        const auto watch = deadlines.watch(request);
        // Returning false from this callback stops the reading. Once the running total passes the
        // limit, the chunk that crossed it is not appended. With a 16 MiB limit, a body of 16 MiB
        // plus one byte stops on the byte past the limit.
        const bool complete = content([&](const char* data, std::size_t length) {
            watch->received(length);
            total += length;
            oversize = total > limit;
            if (oversize) {
                return false;
            }
            received.body.append(data, length);
            return true;
        });
        // The deadline is released before any return, and it is checked first, so a body that is
        // both slow and oversized gets 408.
        if (deadlines.release(watch)) {
            return refuseAndClose(response, 408, "request body too slow");
        }
        if (oversize) {
            return refuseAndClose(response, 413, "request body too large");
        }
        // The reader gave up for a reason other than size, such as a broken chunk encoding or a
        // closed connection.
        if (!complete) {
            return refuseAndClose(response, 400, "malformed request body");
        }
        // What the library's own reading does for a form.
        if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
            if (received.body.size() > CPPHTTPLIB_FORM_URL_ENCODED_PAYLOAD_MAX_LENGTH) {
                return refuseAndClose(response, 413, "form too large");
            }
            httplib::detail::parse_query_text(received.body, received.params);
        }
        handler(received, response);
    };
}

Json parse(const std::string& text)
{
    // Counts open brackets outside string literals before the recursive parser ever runs. A
    // backslash escapes the next character, so \" does not end a string. The text "[[[…" with 129
    // opening brackets is discarded at the 129th, since depth then exceeds 128.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonNesting) {
                return Json(Json::value_t::discarded);
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // With exceptions turned off, invalid text comes back as a discarded value instead of
    // throwing.
    return Json::parse(text, nullptr, false);
}

Json jsonObject(const httplib::Request& request, Json (*errorBody)(const std::string&))
{
    // The size is checked before parsing, so an oversized body is never scanned.
    if (request.body.size() > kMaxJsonBody) {
        throw HttpError(413, errorBody("request body too large").dump());
    }
    Json body = parse(request.body);
    if (body.is_discarded() || !body.is_object()) {
        throw HttpError(400, errorBody("body is not a JSON object").dump());
    }
    return body;
}

std::string text(const Json& object, const char* key, Json (*errorBody)(const std::string&))
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        throw HttpError(400, errorBody(std::string("missing or invalid field: ") + key).dump());
    }
    return it->get<std::string>();
}

std::optional<std::string> optionalText(const Json& object, const char* key, Json (*errorBody)(const std::string&))
{
    const auto it = object.find(key);
    // A member set to null counts as absent, the same as a missing one.
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw HttpError(400, errorBody(std::string("invalid field: ") + key).dump());
    }
    return it->get<std::string>();
}

const Json& object(const Json& parent, const char* key, Json (*errorBody)(const std::string&))
{
    const auto it = parent.find(key);
    if (it == parent.end() || !it->is_object()) {
        throw HttpError(400, errorBody(std::string("missing or invalid object: ") + key).dump());
    }
    return *it;
}

std::multimap<std::string, std::string> form(const std::string& body)
{
    httplib::Params params;
    httplib::detail::parse_query_text(body, params);
    // Duplicate keys are kept, one entry each.
    return std::multimap<std::string, std::string>(params.begin(), params.end());
}

std::string formValue(const std::multimap<std::string, std::string>& form, const std::string& key)
{
    const auto it = form.find(key);
    // An absent key gives empty text, which cannot be told apart from a field sent empty.
    return it == form.end() ? std::string() : it->second;
}

} // namespace input
} // namespace localcloud
