// The public host (settings documents, update package, avatars), the web host's listing page, the
// matomo host, and the health answers that the service scanner probes on every kind.

#include "cloud_context.h"
#include "login_form.h"

#include <chrono>

namespace localcloud {

namespace {

// Registers the GET routes that answer the scanner's health probes, serve the seeded settings
// documents, the update package and signed avatars, and render the web host's workflow listing and
// its video downloads. Everything served comes from two places in the shared state: the read-only
// seed (documents, updatePackageBase64, avatars) and the records of created workflows, whose
// stored objects are read back through the state's object store. Handlers report failure by
// throwing HttpError carrying a JSON REST error, so each refusal becomes its status code. Avatar
// bytes are released only with an unexpired Expires timestamp and a Signature that matches the
// context's signature of the avatar path.
std::string textOf(const Json& value)
{
    // Strings come back raw, without JSON quotes. Null becomes an empty text, so missing fields
    // show as blank cells. Anything else is shown as its JSON text, e.g. the number 42 becomes
    // "42".
    return value.is_string() ? value.get<std::string>() : value.is_null() ? std::string() : value.dump();
}

void serveDocument(const CloudContext& context, const std::string& name, httplib::Response& response)
{
    // The route pattern lets only two filenames reach here, but the seed may still lack either
    // one, hence the 404. The stored JSON is re-serialised on each request.
    const Json& documents = context.state.seed()["documents"];
    if (!documents.contains(name)) {
        throw HttpError(404, input::restError("no such document").dump());
    }
    response.set_content(documents[name].dump(), "application/json");
}

std::string workflowPage(const CloudContext& context)
{
    std::string html
        = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>localcloud workflows</title></head><body>\n"
          "<h1>Workflows received by localcloud</h1>\n";
    // The page is rebuilt from the records on every GET, so it always shows the workflows as
    // stored at that moment.
    const Json& workflows = context.state.records()["workflows"];
    if (workflows.empty()) {
        html += "<p>No workflow has been created yet.</p>\n";
    } else {
        html += "<table border=\"1\" cellpadding=\"4\"><tr><th>id</th><th>title</th><th>language</th><th>workspace</th>"
                "<th>organisation</th><th>created</th><th>video</th></tr>\n";
        for (const auto& workflow : workflows) {
            // Title, language, group, organisation and video are read from the workflow body as
            // the client sent it. The id and the created time come from the stored record itself.
            const Json& body = workflow["request"]["workflow"];
            const std::string id = workflow["id"].get<std::string>();
            // Every cell goes through htmlEscape, including the id inside the href, because these
            // fields come from client requests.
            html += "<tr><td>" + htmlEscape(id) + "</td><td>" + htmlEscape(textOf(body["title"])) + "</td><td>"
                + htmlEscape(textOf(body["languageCode"])) + "</td><td>" + htmlEscape(textOf(body["group"]))
                + "</td><td>" + htmlEscape(textOf(body["organization"])) + "</td><td>"
                + htmlEscape(textOf(workflow["created"])) + "</td><td><a href=\"/web/video/" + htmlEscape(id)
                + "\">video</a> (" + htmlEscape(textOf(body["video"])) + ")</td></tr>\n";
        }
        html += "</table>\n";
    }
    html += "</body></html>\n";
    return html;
}

bool avatarSignatureValid(const CloudContext& context, const httplib::Request& request, const std::string& name)
{
    // Expires must be a plain decimal of at most 12 digits, which keeps std::stoll from throwing
    // or overflowing. A sign, a space or a missing value is refused before any parsing.
    const std::string expires = request.get_param_value("Expires");
    const std::string signature = request.get_param_value("Signature");
    if (expires.empty() || signature.empty() || expires.find_first_not_of("0123456789") != std::string::npos
        || expires.size() > 12) {
        return false;
    }
    const long long now
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The current second still counts as valid: Expires equal to now passes, and one second
    // earlier fails.
    if (std::stoll(expires) < now) {
        return false;
    }
    // The signature covers the avatar path and the expiry together, so changing either one
    // invalidates it. The comparison runs in constant time.
    return crypto::constantTimeEquals(signature, context.signUrlPath("/public/avatars/" + name, expires));
}

} // namespace

void registerMakerPublicRoutes(HttpRouter& router, CloudContext& context)
{
    // Each service kind answers GET /<kind> and /<kind>/ with its own name. web is skipped because
    // /web/? is registered further down for the listing page.
    for (const char* kind : { "web", "admin", "api", "matomo", "public", "sign" }) {
        const std::string prefix = std::string("/") + kind;
        if (prefix == "/web") {
            continue;
        }
        // kind is captured by value; it points at a string literal, so it stays valid after the
        // loop ends.
        router.get(prefix + "/?", [kind](const httplib::Request&, httplib::Response& response) {
            response.set_content(Json { { "service", kind }, { "status", "ok" } }.dump(), "application/json");
        });
    }
    router.get("/public/check_health.json", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"status":"ok"})", "application/json");
    });
    // matches[1] is the captured filename, so only these two names can reach serveDocument.
    router.get("/public/(vn-settings\\.json|vn-dictionary\\.json)",
        [&context](const httplib::Request& request, httplib::Response& response) {
            serveDocument(context, request.matches[1], response);
        });
    router.get(
        "/public/app/VandrelWindowsCapture\\.zip", [&context](const httplib::Request&, httplib::Response& response) {
            std::string bytes;
            // The package is decoded from the seed on every request, and a failed decode is
            // answered with 404.
            if (!crypto::base64Decode(context.state.seed().value("updatePackageBase64", std::string()), bytes)) {
                throw HttpError(404, input::restError("no update package").dump());
            }
            response.set_header("Content-Disposition", "attachment; filename=\"VandrelWindowsCapture.zip\"");
            response.set_content(bytes, "application/zip");
        });
    router.get(
        "/public/avatars/([A-Za-z0-9_.-]+)", [&context](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            const Json& avatars = context.state.seed().value("avatars", Json::object());
            std::string bytes;
            // The avatar is looked up and decoded before the signature is checked. An unknown name
            // therefore gives 404, while a known name with a bad or stale signature gives 403.
            if (!avatars.contains(name) || !crypto::base64Decode(avatars[name].get<std::string>(), bytes)) {
                throw HttpError(404, input::restError("no such avatar").dump());
            }
            if (!avatarSignatureValid(context, request, name)) {
                throw HttpError(403, input::restError("the address is not signed or has expired").dump());
            }
            // The content type is fixed to PNG whatever bytes the seed holds.
            response.set_content(bytes, "image/png");
        });

    router.get("/web/?", [&context](const httplib::Request&, httplib::Response& response) {
        response.set_content(workflowPage(context), "text/html; charset=utf-8");
    });
    // The video is found by scanning every workflow record for the id. Records without an object
    // entry, or whose object is no longer in the store, are passed over and end in the 404 below.
    router.get("/web/video/([^/]+)", [&context](const httplib::Request& request, httplib::Response& response) {
        const std::string id = request.matches[1];
        for (const auto& workflow : context.state.records()["workflows"]) {
            if (workflow["id"] == id && workflow.contains("object")) {
                const StoredObject* object = context.state.object(
                    workflow["object"]["bucket"].get<std::string>(), workflow["object"]["name"].get<std::string>());
                if (object) {
                    response.set_content(context.state.readObject(*object), object->contentType.c_str());
                    return;
                }
            }
        }
        throw HttpError(404, input::restError("no video for this workflow").dump());
    });
}

} // namespace localcloud
