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
// Uploaded objects (the storage protocols) may be as large as a test video.
constexpr std::size_t kMaxUploadBody = 512ull * 1024 * 1024;
// Arrays and objects nested deeper than this are refused: copying and printing a parsed value
// recurses once per level.
constexpr int kMaxJsonNesting = 128;

// A body announced larger than this is refused before any of it is read, and one whose size was not
// announced once it grows past it. A body somewhat over a route's own limit is still read, so that
// a client that sends it whole gets the refusal rather than a reset connection.
std::size_t unreadBodyLimit(const std::string& path);

// Answers with the status and the service's error document, then closes the connection, so that
// nothing more of the request's body is read.
void refuseAndClose(httplib::Response& response, int status, const std::string& message);

// The handler of a route that takes a body, handed the body once it is read. Reading stops at
// unreadBodyLimit(path) whether the size was announced or not (chunks, or a body that ends with the
// connection): the library reads those whole before any handler runs, whatever their size. A body
// that arrives too slowly is given up with its connection (BodyDeadlines).
httplib::Server::HandlerWithContentReader withBody(httplib::Server::Handler handler);

// Called before routing, so that withBody reads a multipart form as the plain bytes it is, each of
// them counted against the limit; the route is still handed the form's own Content-Type. No route
// takes forms, and the library's form reading hands over only the parts' contents: their header
// lines and whatever follows the closing boundary would be read on without end.
void readFormAsBytes(httplib::Request& request);

// A JSON text from outside: discarded when it is not JSON or nests deeper than kMaxJsonNesting.
Json parse(const std::string& text);

// The body as a JSON object; 413 when it is larger than kMaxJsonBody, 400 when it is not an object
// or nests too deeply.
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
