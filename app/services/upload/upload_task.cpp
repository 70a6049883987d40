/*
 * Converts an upload task to and from a JSON object. toJson writes every field and leaves out
 * optionals that have no value. fromJson reads each field back through the json_fields helpers,
 * and a missing required field or a value of the wrong kind throws DecodeError. Two local readers
 * add number checks: optionalReal accepts any JSON number, and optionalInteger also requires a
 * whole value no larger than one billion in size.
 */
#include "app/services/upload/upload_task.h"

#include <cmath>

namespace vandrel::services {

using namespace json_fields;

namespace {

std::optional<double> optionalReal(const Json& json, const char* key)
{
    const auto* value = presentValue(json, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // A present value of another kind is an error rather than an unset field, so a corrupt record
    // fails instead of silently losing its number.
    if (!value->is_number()) {
        throw DecodeError(std::string("field \"") + key + "\" is not a number");
    }
    return value->get<double>();
}

std::optional<int> optionalInteger(const Json& json, const char* key)
{
    const auto real = optionalReal(json, key);
    if (!real) {
        return std::nullopt;
    }
    // The bound keeps the cast to int within range. For example, 3.0 gives 3, while 3.5 or 2e9
    // throws.
    if (std::trunc(*real) != *real || std::abs(*real) > 1e9) {
        throw DecodeError(std::string("field \"") + key + "\" is not an integer");
    }
    return static_cast<int>(*real);
}

} // namespace

Json UploadTask::toJson() const
{
    // Optional fields without a value are omitted rather than written as null.
    constexpr bool removeNull = true;
    Json json = Json::object();
    json["id"] = toStd(id);
    json["name"] = toStd(name);
    json["languageId"] = toStd(languageId);
    json["workspaceId"] = toStd(workspaceId);
    json["workspaceIsPrivate"] = workspaceIsPrivate;
    json["video"] = toStd(video);
    json["image"] = toStd(image);
    json["isCamera"] = isCamera;
    json["deleteVideo"] = deleteVideo;
    json["enableAIToolkit"] = enableAIToolkit;
    putOptional(json, "videoDuration", videoDuration, removeNull, [](double v) { return v; });
    putOptionalText(json, "videoTranscoded", videoTranscoded, removeNull);
    putOptionalText(json, "videoUpload", videoUpload, removeNull);
    putOptionalText(json, "videoUploadGs", videoUploadGs, removeNull);
    json["succeed"] = succeed;
    putOptionalText(json, "workflowId", workflowId, removeNull);
    json["failed"] = failed;
    putOptional(json, "errorCode", errorCode, removeNull, [](int v) { return v; });
    putOptionalText(json, "errorMessage", errorMessage, removeNull);
    return json;
}

UploadTask UploadTask::fromJson(const Json& json)
{
    expectObject(json, "upload task");
    UploadTask task;
    task.id = requireText(json, "id");
    task.name = requireText(json, "name");
    task.languageId = requireText(json, "languageId");
    task.workspaceId = requireText(json, "workspaceId");
    task.workspaceIsPrivate = requireBool(json, "workspaceIsPrivate");
    task.video = requireText(json, "video");
    task.image = requireText(json, "image");
    task.isCamera = requireBool(json, "isCamera");
    // Older records without deleteVideo take isCamera's value, so a camera task defaults to
    // deleting its video.
    task.deleteVideo = optionalBool(json, "deleteVideo").value_or(task.isCamera);
    task.enableAIToolkit = optionalBool(json, "enableAIToolkit").value_or(false);
    task.videoDuration = optionalReal(json, "videoDuration");
    task.videoTranscoded = optionalText(json, "videoTranscoded");
    task.videoUpload = optionalText(json, "videoUpload");
    task.videoUploadGs = optionalText(json, "videoUploadGs");
    task.succeed = requireBool(json, "succeed");
    task.workflowId = optionalText(json, "workflowId");
    task.failed = requireBool(json, "failed");
    // Reading through optionalInteger makes a fractional or out-of-range code throw instead of
    // being truncated.
    task.errorCode = optionalInteger(json, "errorCode");
    task.errorMessage = optionalText(json, "errorMessage");
    return task;
}

} // namespace vandrel::services
