// The maker's api host (profile, workspace groups, workflow creation, error logs) and sign host.

#include "cloud_context.h"

namespace localcloud {

namespace {

using input::restError;

void profile(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json& user = context.requireUser(request.get_header_value("x-user-token"));
    replyJson(response, Json { { "success", true }, { "item", context.state.profileOf(user) } });
}

// workspacesType must be exactly "edit" or "view". Workspaces are included only when
// needWorkspaces is exactly "true", and otherwise each group carries an empty array. Only groups
// of the user's organisation are listed.
void workspaceGroups(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json& user = context.requireUser(request.get_header_value("x-user-token"));
    const std::string type = request.get_param_value("workspacesType");
    if (type != "edit" && type != "view") {
        throw HttpError(400, restError("workspacesType must be edit or view").dump());
    }
    const bool withWorkspaces = request.get_param_value("needWorkspaces") == "true";
    Json items = Json::array();
    // A viewer edits nothing, so the groups it may edit in are none.
    if (!(type == "edit" && user["role"] == "viewer")) {
        for (const auto& group : context.state.seed()["workspaceGroups"]) {
            if (group["organization"] != user["organization"]) {
                continue;
            }
            items.push_back(Json { { "id", group["id"] }, { "name", group["name"] },
                { "workspaces", withWorkspaces ? group["workspaces"] : Json::array() } });
        }
    }
    replyJson(response, Json { { "success", true }, { "items", std::move(items) } });
}

// The stored object that an upload address names, if it is one of ours.
std::optional<std::pair<std::string, std::string>> objectOfAddress(const CloudContext& context, const std::string& url)
{
    const std::string base = context.state.baseUrl();
    // The trailing slash keeps a longer host that merely starts with the base, such as base + "0",
    // from matching.
    if (url.rfind(base + "/", 0) != 0) {
        return std::nullopt;
    }
    std::string path = url.substr(base.size());
    path = path.substr(0, path.find('?'));
    const std::string platformPrefix = "/v0/b/";
    const std::string ossPrefix = "/oss/";
    std::string rest;
    if (path.rfind(platformPrefix, 0) == 0) {
        rest = path.substr(platformPrefix.size());
        // The bucket is everything before the first "/o/", so a bucket name containing "/o/" would
        // be split there.
        const std::size_t slash = rest.find("/o/");
        if (slash == std::string::npos) {
            return std::nullopt;
        }
        return std::make_pair(rest.substr(0, slash), httplib::detail::decode_url(rest.substr(slash + 3), false));
    }
    if (path.rfind(ossPrefix, 0) == 0) {
        rest = path.substr(ossPrefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            return std::nullopt;
        }
        return std::make_pair(rest.substr(0, slash), httplib::detail::decode_url(rest.substr(slash + 1), false));
    }
    return std::nullopt;
}

// True only when workspaceId is the id of a workspace inside a seeded group of the given
// organisation.
bool isWorkspaceOf(const CloudContext& context, const std::string& workspaceId, const Json& organization)
{
    for (const auto& group : context.state.seed()["workspaceGroups"]) {
        if (group["organization"] != organization) {
            continue;
        }
        for (const auto& workspace : group["workspaces"]) {
            if (workspace["id"] == workspaceId) {
                return true;
            }
        }
    }
    return false;
}

// Checks run in this order: user token, body, viewer role, required fields, device source,
// organisation membership, seeded language, workspace, then the uploaded object. The first failure
// decides the error. The stored workflow keeps the whole request body.
void initializeWorkflow(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json& user = context.requireUser(request.get_header_value("x-user-token"));
    const Json body = input::jsonObject(request, restError);
    if (user["role"] == "viewer") {
        throw HttpError(403, restError("a viewer may not create workflows").dump());
    }
    const Json& workflow = input::object(body, "workflow", restError);
    const std::string video = input::text(workflow, "video", restError);
    const auto gsUrl = input::optionalText(workflow, "videoGsURL", restError);
    input::text(workflow, "title", restError);
    const std::string organization = input::text(workflow, "organization", restError);
    const std::string language = input::text(workflow, "languageCode", restError);
    const std::string group = input::text(workflow, "group", restError);
    if (!workflow.contains("enableAIToolkit") || !workflow["enableAIToolkit"].is_boolean()) {
        throw HttpError(400, restError("missing or invalid field: enableAIToolkit").dump());
    }
    const Json& device = input::object(workflow, "uploadDevice", restError);
    for (const char* key : { "hardware", "source", "os", "version" }) {
        input::text(device, key, restError);
    }
    if (device["source"] != "camera" && device["source"] != "library") {
        throw HttpError(400, restError("uploadDevice.source must be camera or library").dump());
    }
    if (organization != user["organization"]) {
        throw HttpError(403, restError("not a member of this organisation").dump());
    }
    // Allowed languages are the capture.inputLang array of the seeded vn-settings.json document,
    // and languageCode must equal one entry exactly.
    const Json& languages = context.state.seed()["documents"]["vn-settings.json"]["capture"]["inputLang"];
    if (std::find(languages.begin(), languages.end(), Json(language)) == languages.end()) {
        throw HttpError(400, restError("unknown languageCode").dump());
    }
    if (!isWorkspaceOf(context, group, user["organization"])) {
        throw HttpError(400, restError("unknown workspace").dump());
    }
    const auto object = objectOfAddress(context, video);
    // The object must exist in state, and its name must start with the organisation followed by
    // /videos/. For example, organisation acme accepts acme/videos/x.mp4.
    if (!object || !context.state.object(object->first, object->second)
        || object->second.rfind(organization + "/videos/", 0) != 0) {
        throw HttpError(400, restError("the video is not an uploaded object of this organisation").dump());
    }
    // The China region has no storage URI of its own: the client repeats the object's address there.
    if (gsUrl && *gsUrl != "gs://" + object->first + "/" + object->second && *gsUrl != video) {
        throw HttpError(400, restError("videoGsURL does not name the uploaded video").dump());
    }
    const std::string id = "wf-" + crypto::randomHex(8);
    context.state.addWorkflow(Json { { "id", id }, { "created", nowRfc3339() }, { "userId", user["id"] },
        { "object", Json { { "bucket", object->first }, { "name", object->second } } }, { "request", body } });
    replyJson(response, Json { { "success", true }, { "item", Json { { "id", id }, { "status", "initialized" } } } });
}

// The token header is optional, but one that is present must be valid: requireUser throws rather
// than letting the entry be logged without a user. Without the header, userId stays JSON null.
// httplib matches header names without regard to case.
void addLog(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    Json userId = nullptr;
    if (request.has_header("X-User-Token")) {
        userId = context.requireUser(request.get_header_value("X-User-Token"))["id"];
    }
    const Json body = input::jsonObject(request, restError);
    input::text(body, "index", restError);
    const Json& entry = input::object(body, "body", restError);
    for (const char* key : { "level", "message", "device", "location", "type" }) {
        input::text(entry, key, restError);
    }
    context.state.addRecord("logs", Json { { "userId", userId }, { "time", nowRfc3339() }, { "request", body } });
    replyJson(response, Json { { "success", true } });
}

// Signs only plain addresses under this base URL, with no query. Expires is an absolute epoch
// second, now plus the signedUrlSeconds lifetime with 3600 passed as the default. The signature
// covers the path after the base together with that expiry. The answer is the signed address as
// plain text.
void signUrl(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json body = input::jsonObject(request, restError);
    // The token is only checked, and its user is not used further.
    context.requireUser(input::text(body, "token", restError));
    const std::string url = input::text(body, "url", restError);
    const std::string base = context.state.baseUrl();
    if (url.rfind(base + "/", 0) != 0 || url.find('?') != std::string::npos) {
        throw HttpError(400, restError("only this service's storage addresses can be signed").dump());
    }
    const std::string expires = std::to_string(epochSeconds() + context.lifetime("signedUrlSeconds", 3600));
    const std::string path = url.substr(base.size());
    response.set_content(
        url + "?Expires=" + expires + "&Signature=" + context.signUrlPath(path, expires), "text/plain");
}

} // namespace

// Each handler captures the context by reference, so the context must outlive the router.
void registerMakerApiRoutes(HttpRouter& router, CloudContext& context)
{
    router.get("/api/v1/profile/me", [&context](const auto& rq, auto& rs) { profile(context, rq, rs); });
    router.get("/api/v1/workspaces-groups", [&context](const auto& rq, auto& rs) { workspaceGroups(context, rq, rs); });
    router.post(
        "/api/v1/workflows/initialize", [&context](const auto& rq, auto& rs) { initializeWorkflow(context, rq, rs); });
    router.post("/api/v1/logs", [&context](const auto& rq, auto& rs) { addLog(context, rq, rs); });
    router.post("/sign/sign", [&context](const auto& rq, auto& rs) { signUrl(context, rq, rs); });
}

} // namespace localcloud
