#include "request_input.h"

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
    if (path.rfind("/v0/b/", 0) == 0 || path.rfind("/oss/", 0) == 0) {
        return kMaxUploadBody;
    }
    return 16 * kMaxJsonBody;
}

Json parse(const std::string& text)
{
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
    return Json::parse(text, nullptr, false);
}

Json jsonObject(const httplib::Request& request, Json (*errorBody)(const std::string&))
{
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
    return std::multimap<std::string, std::string>(params.begin(), params.end());
}

std::string formValue(const std::multimap<std::string, std::string>& form, const std::string& key)
{
    const auto it = form.find(key);
    return it == form.end() ? std::string() : it->second;
}

} // namespace input
} // namespace localcloud
