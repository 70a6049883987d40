// The cloud platform's storage REST protocol (v0): media, multipart and resumable uploads authorised
// with "Authorization: Firebase <ID token>", metadata with download tokens, and downloads by token.

#include "cloud_context.h"

#include "request_input.h"

#include <memory>

namespace localcloud {

namespace {

// Serves the platform's storage v0 REST routes for a single seeded bucket. POST /v0/b/<bucket>/o
// uploads in raw, multipart or resumable form, and GET /v0/b/<bucket>/o/<name> returns the
// metadata or, with alt=media, the bytes. Callers are identified by a platform ID token in the
// Authorization header; writer then requires a non-viewer whose organisation folder prefixes the
// object name. Each completed upload goes through store, which writes into the shared object store
// and answers with the object's metadata, including its download token. Resumable sessions live in
// an in-memory map keyed by a random id, and errors are thrown as JSON through fail.
Json storageError(int code, const std::string& message)
{
    return Json { { "error", Json { { "code", code }, { "message", message } } } };
}

[[noreturn]] void fail(int code, const std::string& message)
{
    throw HttpError(code, storageError(code, message).dump());
}

// Passed to input::jsonObject as the builder of the error for a malformed metadata body.
Json malformed(const std::string& message)
{
    return storageError(400, message);
}

// bytes accumulates the chunks until finalize. userId ties the session to the caller who started
// it.
struct ResumableUpload {
    std::string bucket;
    std::string name;
    std::string contentType;
    std::string userId;
    std::string bytes;
};

struct StorageSessions {
    std::map<std::string, ResumableUpload> uploads;
};

// Returns nullptr for a missing scheme, a token that fails verification, or a subject that is no
// longer a user. The scheme match is case-sensitive.
const Json* callerOf(const CloudContext& context, const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string scheme = "Firebase ";
    if (header.rfind(scheme, 0) != 0) {
        return nullptr;
    }
    const auto claims = context.tokens.verify(TokenKind::PlatformId, header.substr(scheme.size()));
    return claims ? context.state.userById(TokenService::subject(*claims)) : nullptr;
}

void requireBucket(const CloudContext& context, const std::string& bucket)
{
    // Only the seeded bucket exists; any other name gets 404.
    if (bucket != context.state.seed()["cloudPlatform"]["storageBucket"].get<std::string>()) {
        fail(404, "Not Found.  Could not access bucket " + bucket);
    }
}

// Members may write only below their organisation's folder; viewers not at all.
const Json& writer(const CloudContext& context, const httplib::Request& request, const std::string& name)
{
    const Json* user = callerOf(context, request);
    if (!user) {
        fail(401, "Invalid HTTP method/URL pair or missing authentication: sign in first.");
    }
    // The prefix includes the slash, so organisation org1 may write "org1/clip.mp4" but not
    // "org12/clip.mp4".
    if ((*user)["role"] == "viewer" || name.rfind((*user)["organization"].get<std::string>() + "/", 0) != 0) {
        fail(403, "Permission denied.");
    }
    return *user;
}

void checkName(const std::string& name)
{
    // Names up to 1024 bytes are accepted; embedded NUL and newline characters are refused.
    if (name.empty() || name.size() > 1024 || name.find('\0') != std::string::npos
        || name.find('\n') != std::string::npos) {
        fail(400, "Invalid object name.");
    }
}

Json metadataOf(const StoredObject& object)
{
    // When there is no slash, rfind returns npos and npos + 1 wraps to 0, so the whole name is
    // kept. For example, "org1/v/a.mp4" gives "a.mp4".
    const std::string baseName = object.name.substr(object.name.rfind('/') + 1);
    // generation and size are sent as strings, metageneration is fixed at "1", and updated repeats
    // the creation time.
    return Json { { "name", object.name }, { "bucket", object.bucket },
        { "generation", std::to_string(object.generation) }, { "metageneration", "1" },
        { "contentType", object.contentType }, { "timeCreated", object.created }, { "updated", object.created },
        { "storageClass", "STANDARD" }, { "size", std::to_string(object.size) }, { "md5Hash", object.md5Base64 },
        { "contentEncoding", "identity" },
        { "contentDisposition", "inline; filename*=utf-8''" + input::urlEncode(baseName) },
        { "etag", object.md5Base64 }, { "downloadTokens", object.downloadToken } };
}

void store(CloudContext& context, httplib::Response& response, const std::string& bucket, const std::string& name,
    const std::string& contentType, const std::string& bytes)
{
    const StoredObject& object = context.state.putObject(bucket, name, contentType, bytes);
    response.set_header("X-Goog-Upload-Status", "final");
    response.set_content(metadataOf(object).dump(), "application/json");
}

// multipart/related: a JSON metadata part, then the data part.
void multipartUpload(CloudContext& context, const httplib::Request& request, httplib::Response& response,
    const std::string& bucket, std::string name)
{
    const std::string type = request.get_header_value("Content-Type");
    const std::size_t at = type.find("boundary=");
    if (at == std::string::npos) {
        fail(400, "multipart upload without a boundary");
    }
    // Everything after "boundary=" is taken. A quoted value is unwrapped up to its closing quote,
    // e.g. boundary="b1" gives b1.
    std::string boundary = type.substr(at + 9);
    if (!boundary.empty() && boundary.front() == '"') {
        boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    }
    const std::string delimiter = "--" + boundary;
    std::vector<std::string> parts;
    // Each part starts after a delimiter and ends at the CRLF before the next one. next + 2 skips
    // that CRLF, so position lands on the following delimiter. A delimiter followed by "--" ends
    // the walk, and any text before the first delimiter is ignored.
    std::size_t position = request.body.find(delimiter);
    while (position != std::string::npos) {
        const std::size_t start = position + delimiter.size();
        if (request.body.compare(start, 2, "--") == 0) {
            break;
        }
        const std::size_t next = request.body.find("\r\n" + delimiter, start);
        if (next == std::string::npos) {
            fail(400, "multipart upload is not terminated");
        }
        parts.push_back(request.body.substr(start, next - start));
        position = next + 2;
    }
    // Exactly two parts are accepted: metadata first, then data.
    if (parts.size() != 2) {
        fail(400, "multipart upload needs a metadata part and a data part");
    }
    const auto split = [](const std::string& part, std::string& headers, std::string& content) {
        const std::size_t gap = part.find("\r\n\r\n");
        if (gap == std::string::npos) {
            fail(400, "multipart part without headers");
        }
        // Part headers are lower-cased so the content-type search below ignores case; the content
        // keeps its bytes as sent.
        headers = toLower(part.substr(0, gap));
        content = part.substr(gap + 4);
    };
    std::string metaHeaders, metaText, dataHeaders, data;
    split(parts[0], metaHeaders, metaText);
    split(parts[1], dataHeaders, data);
    const Json metadata = input::parse(metaText);
    if (!metadata.is_object()) {
        fail(400, "the metadata part is not a JSON object");
    }
    // A name given in the query takes precedence over the name in the metadata.
    if (name.empty()) {
        name = metadata.value("name", std::string());
    }
    checkName(name);
    // Authorisation runs only after the body has been parsed. Only writer's throw matters here;
    // its result is unused.
    writer(context, request, name);
    std::string contentType = metadata.value("contentType", std::string());
    if (contentType.empty()) {
        // This is the fallback to the data part's own header, e.g. "content-type: video/mp4\r\n"
        // gives "video/mp4"; 13 is the length of "content-type:".
        const std::size_t typeAt = dataHeaders.find("content-type:");
        if (typeAt != std::string::npos) {
            const std::size_t end = dataHeaders.find("\r\n", typeAt);
            contentType = httplib::detail::trim_copy(dataHeaders.substr(typeAt + 13, end - typeAt - 13));
        }
    }
    store(context, response, bucket, name, contentType, data);
}

void resumableUpload(CloudContext& context, StorageSessions& sessions, const httplib::Request& request,
    httplib::Response& response, const std::string& bucket, const std::string& name)
{
    const std::string command = toLower(request.get_header_value("X-Goog-Upload-Command"));
    const std::string uploadId = request.get_param_value("upload_id");
    if (command == "start") {
        Json metadata = Json::object();
        if (!request.body.empty()) {
            metadata = input::jsonObject(request, malformed);
        }
        const std::string objectName = name.empty() ? metadata.value("name", std::string()) : name;
        checkName(objectName);
        const Json& user = writer(context, request, objectName);
        std::string contentType = metadata.value("contentType", std::string());
        if (contentType.empty()) {
            contentType = request.get_header_value("X-Goog-Upload-Header-Content-Type");
        }
        const std::string id = crypto::randomHex(16);
        // The session records the target and its owner now, so later requests need only the
        // upload_id.
        sessions.uploads[id] = { bucket, objectName, contentType, user["id"].get<std::string>(), {} };
        response.set_header("X-Goog-Upload-Status", "active");
        response.set_header("X-Goog-Upload-Chunk-Granularity", "262144");
        // The returned URL carries upload_id, which routes every follow-up request to this
        // function through has_param.
        response.set_header("X-Goog-Upload-URL",
            context.state.baseUrl() + "/v0/b/" + bucket + "/o?name=" + input::urlEncode(objectName) + "&upload_id=" + id
                + "&upload_protocol=resumable");
        response.set_content("", "text/plain");
        return;
    }
    // Every command other than start needs a known upload_id.
    const auto it = sessions.uploads.find(uploadId);
    if (it == sessions.uploads.end()) {
        fail(404, "No such upload session.");
    }
    ResumableUpload& upload = it->second;
    // Later commands authenticate again and must come from the user who started the session, even
    // when another member of the organisation could write that name.
    const Json& user = writer(context, request, upload.name);
    if (user["id"] != upload.userId) {
        fail(403, "Permission denied.");
    }
    if (command == "query") {
        response.set_header("X-Goog-Upload-Status", "active");
        response.set_header("X-Goog-Upload-Size-Received", std::to_string(upload.bytes.size()));
        return;
    }
    if (command == "cancel") {
        sessions.uploads.erase(it);
        response.set_header("X-Goog-Upload-Status", "cancelled");
        return;
    }
    // The command is matched by substring, so "upload, finalize" sets both flags and appends the
    // chunk, then stores the object.
    const bool uploads = command.find("upload") != std::string::npos;
    const bool finalizes = command.find("finalize") != std::string::npos;
    if (!uploads && !finalizes) {
        fail(400, "Unknown upload command.");
    }
    if (uploads) {
        const std::string offset = request.get_header_value("X-Goog-Upload-Offset");
        // The offset must equal the bytes held so far, so chunks append strictly in order; after
        // 100 bytes, the next chunk must carry offset 100.
        if (offset != std::to_string(upload.bytes.size())) {
            fail(400, "Upload offset does not match the bytes received.");
        }
        upload.bytes += request.body;
    }
    if (!finalizes) {
        response.set_header("X-Goog-Upload-Status", "active");
        response.set_header("X-Goog-Upload-Size-Received", std::to_string(upload.bytes.size()));
        return;
    }
    // The upload is moved out before the erase because the reference points into the map entry
    // that the erase destroys.
    const ResumableUpload done = std::move(upload);
    sessions.uploads.erase(it);
    store(context, response, done.bucket, done.name, done.contentType, done.bytes);
}

void upload(
    CloudContext& context, StorageSessions& sessions, const httplib::Request& request, httplib::Response& response)
{
    const std::string bucket = request.matches[1];
    requireBucket(context, bucket);
    const std::string name = request.get_param_value("name");
    const std::string protocol = toLower(request.get_header_value("X-Goog-Upload-Protocol"));
    // Resumable handling is chosen by the header or by the presence of upload_id, since follow-up
    // requests to the upload URL carry it.
    if (protocol == "resumable" || request.has_param("upload_id")) {
        return resumableUpload(context, sessions, request, response, bucket, name);
    }
    if (protocol == "multipart") {
        return multipartUpload(context, request, response, bucket, name);
    }
    // A missing protocol header is treated the same as raw.
    if (!protocol.empty() && protocol != "raw") {
        fail(400, "Unsupported upload protocol.");
    }
    checkName(name);
    writer(context, request, name);
    store(context, response, bucket, name, request.get_header_value("Content-Type"), request.body);
}

void download(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const std::string bucket = request.matches[1];
    const std::string name = request.matches[2];
    requireBucket(context, bucket);
    const StoredObject* object = context.state.object(bucket, name);
    if (!object) {
        fail(404, "Not Found.");
    }
    const std::string token = request.get_param_value("token");
    // Access is granted by a matching download token in the query, or else by a signed-in user
    // whose organisation folder prefixes the name; no role is checked for reading.
    bool allowed = !token.empty() && crypto::constantTimeEquals(token, object->downloadToken);
    if (!allowed) {
        const Json* user = callerOf(context, request);
        allowed = user && name.rfind((*user)["organization"].get<std::string>() + "/", 0) == 0;
    }
    if (!allowed) {
        fail(403, "Permission denied.");
    }
    // Without alt=media, only the metadata is returned, not the bytes.
    if (request.get_param_value("alt") == "media") {
        response.set_content(context.state.readObject(*object), object->contentType.c_str());
    } else {
        response.set_content(metadataOf(*object).dump(), "application/json");
    }
}

} // namespace

void registerPlatformStorageRoutes(HttpRouter& router, CloudContext& context)
{
    // The map of resumable sessions is held by the upload handler alone and lives as long as that
    // handler.
    auto sessions = std::make_shared<StorageSessions>();
    router.post(
        "/v0/b/([^/]+)/o", [&context, sessions](const auto& rq, auto& rs) { upload(context, *sessions, rq, rs); });
    router.get("/v0/b/([^/]+)/o/(.+)", [&context](const auto& rq, auto& rs) { download(context, rq, rs); });
}

} // namespace localcloud
