#pragma once

#include "http_error.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace localcloud {

using Json = nlohmann::ordered_json;

// Answers with a JSON document.
void replyJson(httplib::Response& response, const Json& body, int status = 200);

// Reading what a client sent. Every reader throws HttpError with a 4xx on malformed or missing input.
namespace input {

constexpr std::size_t kMaxJsonBody = 1024 * 1024;

// The body as a JSON object; 413 when it is larger than kMaxJsonBody, 400 when it is not an object.
// errorBody builds the service's own error document from a message.
Json jsonObject(const httplib::Request& request, Json (*errorBody)(const std::string&));

// A member that must be a text (present, a string).
std::string text(const Json& object, const char* key, Json (*errorBody)(const std::string&));
std::optional<std::string> optionalText(const Json& object, const char* key, Json (*errorBody)(const std::string&));
const Json& object(const Json& parent, const char* key, Json (*errorBody)(const std::string&));

// Form fields of an application/x-www-form-urlencoded body.
std::multimap<std::string, std::string> form(const std::string& body);
std::string formValue(const std::multimap<std::string, std::string>& form, const std::string& key);

// Percent-encodes every byte except the unreserved characters.
std::string urlEncode(const std::string& text);

// The default error document of the maker's REST hosts.
Json restError(const std::string& message);

} // namespace input
} // namespace localcloud
