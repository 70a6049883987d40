/*
 * Checks UploadTask's JSON form: which keys toJson writes and in what order, that fromJson reads
 * them back to the same JSON, which defaults fromJson supplies for keys an older entry lacks, and
 * that missing or mistyped values throw DecodeError. freshTask builds a task with only the fields
 * set at creation, and the first test fills every optional field so both key lists can be
 * compared. keysOf reads keys in iteration order, so the expected lists check the order toJson
 * writes in as well as the set of keys.
 */
#include "app/services/upload/upload_task.h"

#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

// Collects the object's keys in the order the iterator yields them; the tests compare this list
// element by element, so a key in the wrong place fails as surely as a missing one.
std::vector<std::string> keysOf(const Json& json)
{
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

// Sets neither succeed nor failed, yet the fresh case expects both keys, so toJson writes those
// flags even when false while it leaves empty optionals out.
UploadTask freshTask()
{
    return UploadTask { .id = "0b6a2c1e-5c1f-4a53-9a0e-2f1b7c1d9e10",
        .name = "Assembly step 1",
        .languageId = "en-us",
        .workspaceId = "ws-1",
        .workspaceIsPrivate = true,
        .video = "/videos/a.mp4",
        .image = "/temp/a.jpg",
        .isCamera = true,
        .deleteVideo = true,
        .enableAIToolkit = false };
}

TEST(UploadTask, KeysFollowTheDeclaredOrderWithoutNulls)
{
    // Every optional field is filled, and succeed and failed are both set, so each key can be seen
    // in its place.
    auto full = freshTask();
    full.videoDuration = 12.5;
    full.videoTranscoded = "/temp/t.mp4";
    full.videoUpload = "https://storage/o";
    full.videoUploadGs = "gs://bucket/o";
    full.succeed = true;
    full.workflowId = "wf-9";
    full.failed = true;
    full.errorCode = 333;
    full.errorMessage = "UploadVideo Error";

    const struct {
        const char* name;
        UploadTask task;
        std::vector<std::string> keys;
    } cases[] = {
        { "fresh", freshTask(),
            { "id", "name", "languageId", "workspaceId", "workspaceIsPrivate", "video", "image", "isCamera",
                "deleteVideo", "enableAIToolkit", "succeed", "failed" } },
        { "every step done", full,
            { "id", "name", "languageId", "workspaceId", "workspaceIsPrivate", "video", "image", "isCamera",
                "deleteVideo", "enableAIToolkit", "videoDuration", "videoTranscoded", "videoUpload", "videoUploadGs",
                "succeed", "workflowId", "failed", "errorCode", "errorMessage" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto json = c.task.toJson();
        EXPECT_EQ(keysOf(json), c.keys);
        // Going through text makes fromJson read what a stored entry would hold, and turning the
        // decoded task back into JSON must give the identical object.
        const auto back = UploadTask::fromJson(Json::parse(json.dump()));
        EXPECT_EQ(back.toJson(), json);
    }
    // A task with neither flag set is not finished; full, with succeed and failed both set, is.
    EXPECT_FALSE(freshTask().isFinish());
    EXPECT_TRUE(full.isFinish());
}

TEST(UploadTask, DefaultsForFieldsOlderEntriesLack)
{
    // The base entry has no isCamera, deleteVideo or enableAIToolkit, so the extra text decides
    // them: a missing or null deleteVideo takes the value of isCamera, an explicit one wins, and a
    // missing or null enableAIToolkit becomes false.
    const struct {
        const char* name;
        const char* extra;
        bool deleteVideo;
        bool enableAIToolkit;
    } cases[] = {
        { "camera without deleteVideo", R"("isCamera":true)", true, false },
        { "library without deleteVideo", R"("isCamera":false)", false, false },
        { "null deleteVideo follows isCamera", R"("isCamera":true,"deleteVideo":null)", true, false },
        { "explicit deleteVideo wins", R"("isCamera":true,"deleteVideo":false)", false, false },
        { "null AI toolkit", R"("isCamera":false,"enableAIToolkit":null)", false, false },
        { "AI toolkit kept", R"("isCamera":false,"enableAIToolkit":true)", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra text is spliced in before the closing brace, which is why the base ends with a
        // comma.
        const auto text = std::string(R"({"id":"1","name":"n","languageId":"en","workspaceId":"w",)"
                                      R"("workspaceIsPrivate":false,"video":"v","image":"i","succeed":false,)"
                                      R"("failed":false,)")
            + c.extra + "}";
        const auto task = UploadTask::fromJson(Json::parse(text));
        EXPECT_EQ(task.deleteVideo, c.deleteVideo);
        EXPECT_EQ(task.enableAIToolkit, c.enableAIToolkit);
        // Optional fields absent from the text stay empty rather than taking a zero.
        EXPECT_FALSE(task.videoDuration.has_value());
        EXPECT_FALSE(task.errorCode.has_value());
    }
}

TEST(UploadTask, RefusesMissingOrMistypedFields)
{
    // Starts from a valid fresh task's JSON and damages one key per case.
    auto base = freshTask().toJson();
    const struct {
        const char* name;
        const char* key;
        Json value;
    } cases[] = {
        { "no id", "id", nullptr },
        { "image not a text", "image", 5 },
        { "isCamera not a bool", "isCamera", "yes" },
        { "duration not a number", "videoDuration", "12" },
        { "error code not whole", "errorCode", 331.5 },
        { "no failed flag", "failed", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto json = base;
        // A null value in the table means remove the key; removing id and failed shows those keys
        // are required, while videoDuration and errorCode, though optional, are still checked for
        // type when present (a text "12" or 331.5 is refused).
        if (c.value.is_null()) {
            json.erase(c.key);
        } else {
            json[c.key] = c.value;
        }
        EXPECT_THROW(UploadTask::fromJson(json), DecodeError);
    }
    // A top-level array is not an object and is refused as well.
    EXPECT_THROW(UploadTask::fromJson(Json::array()), DecodeError);
}

} // namespace
