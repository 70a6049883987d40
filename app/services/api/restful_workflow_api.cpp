/*
 * Creates a workflow with one POST to /v1/workflows/initialize. The user token goes in a header,
 * and the parameters go in the body as a workflow object with an uploadDevice object nested inside
 * it. The reply passes through successReply, so a failed transport, a body that is not an object,
 * or a missing or false success member all give null. Otherwise the result is the id text of the
 * reply's item object.
 */
#include "app/services/api/restful_workflow_api.h"

#include "app/services/api/success_reply.h"

namespace vandrel::services {

using namespace json_fields;

RestfulWorkflowApi::RestfulWorkflowApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::api, *m_config, timeout)
{
}

QCoro::Task<std::optional<QString>> RestfulWorkflowApi::initializeWorkflow(InitializeWorkflowParams params)
{
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/v1/workflows/initialize");
    request.headers = { { "x-user-token", params.userToken.toUtf8() }, { "content-type", "application/json" } };
    Json uploadDevice = Json::object();
    uploadDevice["hardware"] = toStd(params.hardware);
    uploadDevice["source"] = toStd(params.source);
    uploadDevice["os"] = toStd(params.os);
    uploadDevice["version"] = toStd(params.version);
    Json workflow = Json::object();
    workflow["video"] = toStd(params.video);
    workflow["videoGsURL"] = toStd(params.videoGsURL);
    workflow["title"] = toStd(params.title);
    workflow["organization"] = toStd(params.organization);
    workflow["languageCode"] = toStd(params.languageCode);
    workflow["group"] = toStd(params.group);
    // Only this field stays a JSON boolean; every other field is converted to a string with toStd.
    workflow["enableAIToolkit"] = params.enableAIToolkit;
    workflow["uploadDevice"] = std::move(uploadDevice);
    Json body = Json::object();
    body["workflow"] = std::move(workflow);
    request.body = std::move(body);

    const auto reply = successReply(co_await m_client.send(std::move(request)));
    if (!reply) {
        co_return std::nullopt;
    }
    try {
        // A missing item object or an id that is not text raises DecodeError, which is caught here
        // and ends as null rather than leaving the coroutine.
        co_return requireText(requireObject(*reply, "item"), "id");
    } catch (const DecodeError&) {
        co_return std::nullopt;
    }
}

} // namespace vandrel::services
