/*
 * End-to-end tests of the upload road, run once per region, against one local cloud process
 * started for the whole suite. Each test builds an UploadRoadStack from the region's configuration
 * and signs in. It enqueues tasks made from generated clips, runs the executor until idle, and
 * then compares three records: the queue as the encrypted local store holds it, and the objects,
 * workflows and logs the local cloud recorded. Before any of this, SetUp resets the cloud's state
 * and then builds the stack, so no test sees another test's objects or workflows.
 */
#include "tests/app/services/upload/clip_fixture.h"
#include "tests/app/services/upload/upload_road_stack.h"
#include "tests/support/await_task.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using namespace vandrel::test_support;
using Json = nlohmann::ordered_json;

namespace {

// Limit in milliseconds on each wait for a run to reach idle and on the child process; 240000 is
// four minutes, because transcoding real clips is slow.
constexpr int kRunTimeoutMs = 240000;

// (video codec, audio codec) of a file as ffprobe reports them.
std::pair<std::string, std::string> codecsOf(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(
        "ffprobe", { "-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of", "json", "file:" + path });
    // After 60 s it gives up and returns an empty pair, which never equals ("h264", "aac"), so the
    // check fails instead of hanging.
    if (!ffprobe.waitForFinished(60000)) {
        return {};
    }
    // With exceptions off, unreadable output becomes a discarded value that is not an object, so
    // both codec names stay empty.
    const auto json = Json::parse(ffprobe.readAllStandardOutput().toStdString(), nullptr, false);
    std::pair<std::string, std::string> codecs;
    if (json.is_object() && json.contains("streams")) {
        // If a file has several streams of one kind, the last one listed wins.
        for (const auto& stream : json["streams"]) {
            if (stream.value("codec_type", "") == "video") {
                codecs.first = stream.value("codec_name", "");
            } else if (stream.value("codec_type", "") == "audio") {
                codecs.second = stream.value("codec_name", "");
            }
        }
    }
    return codecs;
}

// ordered_json keeps keys in insertion order, so this list also records the order in which toJson
// wrote them; the comparisons below check that order as well as the set of keys.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

// One localcloud for the suite; each test gets a fresh home and a fresh state, in both regions.
class UploadRoad : public testing::TestWithParam<const char*> {
protected:
    // A raw pointer shared by the static helpers; it lives from the first test of the suite to the
    // last.
    static void SetUpTestSuite() { s_cloud = new LocalcloudProcess(); }
    static void TearDownTestSuite()
    {
        delete s_cloud;
        s_cloud = nullptr;
    }
    static LocalcloudProcess& cloud() { return *s_cloud; }

    void SetUp() override
    {
        // Reset comes before build and signIn so that the new session, profile and queue work
        // against empty cloud state.
        cloud().reset();
        m_configPath = cloud().flavorConfigPath(GetParam());
        m_stack = UploadRoadStack::build(GetParam(), m_configPath);
        m_stack->signIn(cloud().editor().email, cloud().editor().password);
    }

    // Region expectations follow the parameter name: "GlobalDev" gives true and "ChinaDev" gives
    // false.
    bool isGlobal() const { return QString(GetParam()).startsWith("Global"); }

    // A task as the create page builds it, for a generated (or damaged) clip and its thumbnail.
    UploadTask task(const QString& name, bool isCamera, bool damaged = false)
    {
        // Picked files get a quote and a non-ASCII letter in their name (e.g. "Picked picked
        // 'ä'.mp4"), so the media and upload steps must handle such paths.
        const QString video = QDir(m_home.path()).filePath(name + (isCamera ? " recording.mp4" : " picked 'ä'.mp4"));
        // EXPECT rather than ASSERT, so a task is still returned and queued when the clip could
        // not be made.
        EXPECT_TRUE(damaged ? makeDamagedClip(video) : makeClip(video, 2.0));
        const QString image = QDir(m_home.path()).filePath(name + ".jpg");
        // Opening for writing creates an empty thumbnail file; it is closed when the QFile goes
        // out of scope.
        QFile thumbnail(image);
        EXPECT_TRUE(thumbnail.open(QIODevice::WriteOnly));
        // deleteVideo and enableAIToolkit follow isCamera, so a recording is removed after success
        // while a picked file is kept, as the first test checks at its end.
        return UploadTask { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .name = name,
            .languageId = "en-us",
            .workspaceId = "ws-general",
            .workspaceIsPrivate = false,
            .video = video,
            .image = image,
            .isCamera = isCamera,
            .deleteVideo = isCamera,
            .enableAIToolkit = isCamera };
    }

    // Waits for addTasks to finish, so the queue is saved before the executor is started.
    void add(QList<UploadTask> tasks) { awaitTask(m_stack->queue->addTasks(std::move(tasks)), "addTasks"); }

    bool runUntilIdle(ManualTaskExecutor& executor)
    {
        executor.start();
        // qWaitFor keeps the event loop running while it polls, and returns false when the limit
        // passes first.
        return QTest::qWaitFor([&] { return executor.status() == TaskExecutorStatus::idle; }, kRunTimeoutMs);
    }

    // The queue as the local store holds it (decrypted through the store itself).
    std::vector<Json> storedQueue() const
    {
        // Reads the store directly, not queue->tasks(), so the checks see what was persisted.
        const auto list
            = awaitTask(m_stack->storage->getStringList(PermanentTaskRepository::kStorageKey), "getStringList");
        std::vector<Json> tasks;
        // A missing key yields an empty list and so no tasks; text that is not JSON makes parse
        // throw and fails the test.
        for (const auto& text : list.value_or(QStringList())) {
            tasks.push_back(Json::parse(text.toStdString()));
        }
        return tasks;
    }
    Json storedTask(const QString& id) const
    {
        for (const auto& task : storedQueue()) {
            if (task["id"] == id.toStdString()) {
                return task;
            }
        }
        // An unknown id gives null JSON, so the field checks made on it by the callers fail.
        return nullptr;
    }

    static Json workflowBodies()
    {
        Json bodies = Json::array();
        const Json state = cloud().state();
        for (const auto& workflow : state.at("workflows")) {
            const auto& request = workflow["request"];
            // A workflow's request may be recorded as JSON text or as an object; text is parsed so
            // both compare the same way.
            bodies.push_back(request.is_string() ? Json::parse(request.get<std::string>()) : request);
        }
        return bodies;
    }

    static LocalcloudProcess* s_cloud;
    TempHome m_home;
    QString m_configPath;
    std::unique_ptr<UploadRoadStack> m_stack;
};

LocalcloudProcess* UploadRoad::s_cloud = nullptr;

TEST_P(UploadRoad, ClipsBecomeTranscodedObjectsAndWorkflows)
{
    const auto recorded = task("Recorded", true);
    const auto picked = task("Picked", false);
    add({ recorded, picked });

    // The form of the first task that each save wrote (the queue saves before it notifies; the
    // listener must not wait on the store itself, which would run the event loop inside the queue's
    // notification).
    std::vector<std::vector<std::string>> forms;
    // Fires on every queue change; the key list of the recorded task is kept only when it differs
    // from the last one, so forms holds one entry per new shape.
    m_stack->queue->addListener([&] {
        for (const auto& queued : m_stack->queue->tasks()) {
            if (queued->id == recorded.id) {
                const auto keys = keysOf(queued->toJson());
                if (forms.empty() || forms.back() != keys) {
                    forms.push_back(keys);
                }
            }
        }
    });
    ASSERT_TRUE(runUntilIdle(*m_stack->executor));

    // The keys of a new task, in the order toJson writes them.
    const std::vector<std::string> fresh { "id", "name", "languageId", "workspaceId", "workspaceIsPrivate", "video",
        "image", "isCamera", "deleteVideo", "enableAIToolkit" };
    // Step fields come after the fresh keys and before the tail. This is why workflowId appears
    // between "succeed" and "failed".
    auto with = [&](std::initializer_list<const char*> extra, std::initializer_list<const char*> tail) {
        auto keys = fresh;
        keys.insert(keys.end(), extra.begin(), extra.end());
        keys.insert(keys.end(), tail.begin(), tail.end());
        return keys;
    };
    // One save per step: duration, then transcode, then upload (Global writes videoUpload and
    // videoUploadGs in the same save), then the workflow id.
    std::vector<std::vector<std::string>> expected {
        with({ "videoDuration" }, { "succeed", "failed" }),
        with({ "videoDuration", "videoTranscoded" }, { "succeed", "failed" }),
        isGlobal()
            ? with({ "videoDuration", "videoTranscoded", "videoUpload", "videoUploadGs" }, { "succeed", "failed" })
            : with({ "videoDuration", "videoTranscoded", "videoUpload" }, { "succeed", "failed" }),
        isGlobal() ? with({ "videoDuration", "videoTranscoded", "videoUpload", "videoUploadGs" },
            { "succeed", "workflowId", "failed" })
                   : with({ "videoDuration", "videoTranscoded", "videoUpload" }, { "succeed", "workflowId", "failed" }),
    };
    EXPECT_EQ(forms, expected);

    const auto stored = storedQueue();
    ASSERT_EQ(stored.size(), 2u);
    // The first stored task must equal the in-memory one, so store and memory agree after the run.
    EXPECT_EQ(stored[0], m_stack->queue->tasks()[0]->toJson());
    auto state = cloud().state();
    // On failure, prints every request the cloud received for workflow creation.
    ASSERT_EQ(state["workflows"].size(), 2u) << cloud().receivedRequests("/api/v1/workflows/initialize").dump(2);
    ASSERT_EQ(state["objects"].size(), 2u) << state["objects"].dump(2);
    for (const auto& object : state["objects"]) {
        const QString name = QString::fromStdString(object["name"].get<std::string>());
        EXPECT_TRUE(name.startsWith("org-localcloud/videos/") && name.endsWith(".mp4")) << name.toStdString();
        EXPECT_EQ(object["contentType"], "video/mp4");
        // Each uploaded object must hold H.264 video with AAC audio, which shows that the
        // transcoded copy was uploaded.
        EXPECT_EQ(codecsOf(QString::fromStdString(object["file"].get<std::string>())),
            std::make_pair(std::string("h264"), std::string("aac")));
    }

    auto bodies = workflowBodies();
    // Relies on the workflows being recorded in queue order: index 0 is the camera recording and
    // index 1 the picked file.
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_LT(i, bodies.size());
        // The record keeps the whole request body or its "workflow" object.
        Json body = bodies[i].contains("workflow") ? bodies[i].at("workflow") : bodies[i];
        Json mine = stored[i];
        EXPECT_EQ(keysOf(body),
            (std::vector<std::string> { "video", "videoGsURL", "title", "organization", "languageCode", "group",
                "enableAIToolkit", "uploadDevice" }));
        EXPECT_EQ(mine["succeed"], true);
        EXPECT_EQ(body["video"], mine["videoUpload"]);
        // China passes the same upload URL twice; Global sends its gs URL as the second one.
        EXPECT_EQ(body["videoGsURL"], isGlobal() ? mine["videoUploadGs"] : mine["videoUpload"]);
        EXPECT_EQ(body["title"], mine["name"]);
        EXPECT_EQ(body["organization"], "org-localcloud");
        EXPECT_EQ(body["languageCode"], "en-us");
        EXPECT_EQ(body["group"], "ws-general");
        EXPECT_EQ(body["enableAIToolkit"], mine["enableAIToolkit"]);
        const Json device = body.value("uploadDevice", Json::object());
        // The source follows isCamera: "camera" for the recorded task and "library" for the picked
        // one.
        EXPECT_EQ(device.value("source", ""), i == 0 ? "camera" : "library");
        EXPECT_TRUE(device.value("os", "").starts_with("windows "));
        EXPECT_EQ(device.value("version", ""), VANDREL_VERSION);
        EXPECT_FALSE(device.value("hardware", "").empty());
        EXPECT_EQ(mine["workflowId"], state["workflows"][i]["id"]);
    }
    // Transcoded copies go at success; the recording goes with its task, the picked file stays.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !QFile::exists(QString::fromStdString(stored[0]["videoTranscoded"].get<std::string>()))
            && !QFile::exists(QString::fromStdString(stored[1]["videoTranscoded"].get<std::string>()))
            && !QFile::exists(recorded.video);
    }));
    EXPECT_TRUE(QFile::exists(picked.video));
}

TEST_P(UploadRoad, StoppedTaskIsCancelledTheNextRunsAndAResumeContinuesWithTheMissingStep)
{
    const auto first = task("First", false);
    const auto second = task("Second", false);
    add({ first, second });
    auto& executor = *m_stack->executor;
    bool stopAsked = false;
    // Only raises a flag: the stop happens outside the executor's notification, once the first
    // task has reached its transcode step.
    const auto listener = executor.addListener([&] {
        const auto running = executor.getRunningProcess();
        if (!stopAsked && running && running->taskId == first.id
            && running->step == TaskExecutorProcess::transcodeVideo) {
            stopAsked = true;
        }
    });
    executor.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopAsked; }, kRunTimeoutMs));
    // Removed so that later notifications do not run this listener again.
    executor.removeListener(listener);
    // What the task list does on stop.
    executor.stop();
    awaitTask(m_stack->queue->updateToFailed(
                  first.id, ManualTaskExecutor::kUserCancelCode, ManualTaskExecutor::kUserCancelMessage),
        "updateToFailed");
    // start picks the next task at once; the running process can be checked right away, and it is
    // the second task because the first is now failed.
    executor.start();
    ASSERT_TRUE(executor.getRunningProcess());
    EXPECT_EQ(executor.getRunningProcess()->taskId, second.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return executor.status() == TaskExecutorStatus::idle; }, kRunTimeoutMs));

    Json stopped = storedTask(first.id);
    EXPECT_EQ(stopped["failed"], true);
    EXPECT_EQ(stopped["errorCode"], 330);
    EXPECT_EQ(stopped["errorMessage"], "User Cancel");
    // Stopped during transcode: the probed duration is kept and no transcoded path is stored.
    EXPECT_TRUE(stopped.contains("videoDuration"));
    EXPECT_FALSE(stopped.contains("videoTranscoded"));
    EXPECT_EQ(storedTask(second.id)["succeed"], true);
    // Only the second task reached workflow creation.
    EXPECT_EQ(cloud().state()["workflows"].size(), 1u);

    // Resume: the task continues with the transcode it lacks.
    awaitTask(m_stack->queue->updateToResume(first.id), "updateToResume");
    executor.start();
    ASSERT_TRUE(executor.getRunningProcess());
    EXPECT_EQ(executor.getRunningProcess()->taskId, first.id);
    // The duration is already stored, so the resumed task starts at transcode and skips the probe.
    EXPECT_EQ(executor.getRunningProcess()->step, TaskExecutorProcess::transcodeVideo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return executor.status() == TaskExecutorStatus::idle; }, kRunTimeoutMs));
    EXPECT_EQ(storedTask(first.id)["succeed"], true);
    EXPECT_EQ(cloud().state()["workflows"].size(), 2u);
}

// High-load mode, a display off and on, and a resume all stop and start the executor; one that
// comes while the workflow request is out must not ask the service for the workflow again.
TEST_P(UploadRoad, AStopAndStartDuringTheWorkflowRequestCreatesTheWorkflowOnce)
{
    const auto only = task("Stopped while created", false);
    const auto next = task("Next", false);
    add({ only, next });
    auto& executor = *m_stack->executor;
    // The first answer comes late, after the stops and starts below.
    cloud().scriptFault(Json { { "path", "/api/v1/workflows/initialize" }, { "stallMs", 2500 }, { "times", 1 } });
    executor.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cloud().receivedRequests("/api/v1/workflows/initialize").size() == 1; }, kRunTimeoutMs));
    // Three stop/start pairs, all made while the first request is still waiting for its answer.
    for (int i = 0; i < 3; ++i) {
        executor.stop();
        executor.start();
    }
    // The first request's answer settles the task, and the run goes on to the next one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return executor.status() == TaskExecutorStatus::idle; }, kRunTimeoutMs));
    EXPECT_EQ(storedTask(only.id)["succeed"], true);
    EXPECT_EQ(storedTask(next.id)["succeed"], true);
    const auto requests = cloud().receivedRequests("/api/v1/workflows/initialize");
    // One request for each of the two tasks; none is sent again after the restarts.
    EXPECT_EQ(requests.size(), 2u) << requests.dump(2);
    EXPECT_EQ(cloud().state()["workflows"].size(), 2u);
}

TEST_P(UploadRoad, AFailureInEachStepIsStoredAndTheFirstThreeAreReported)
{
    // A damaged clip, so probing its duration fails.
    auto probeFails = task("Probe fails", false, true);
    auto transcodeFails = task("Transcode fails", false, true);
    // Setting the duration beforehand skips the probe, so this damaged clip fails at transcode
    // instead.
    transcodeFails.videoDuration = 2.0;
    auto uploadFails = task("Upload fails", false);
    auto workflowFails = task("Workflow fails", false);
    add({ probeFails, transcodeFails, uploadFails, workflowFails });
    // Storage refuses one upload and the service one workflow creation.
    cloud().scriptFault(isGlobal() ? Json { { "path", "/v0/b/" }, { "match", "prefix" }, { "method", "POST" },
                            { "status", 503 }, { "times", 1 } }
                                   : Json { { "path", "/oss/" }, { "match", "prefix" }, { "method", "PUT" },
                                       { "status", 503 }, { "times", 1 } });
    // The first workflow request comes from workflowFails, the only earlier task that reaches this
    // step.
    cloud().scriptFault(Json { { "path", "/api/v1/workflows/initialize" }, { "status", 500 }, { "times", 1 } });
    ASSERT_TRUE(runUntilIdle(*m_stack->executor));

    const struct {
        const UploadTask* task;
        int code;
        const char* message;
    } expected[] = { { &probeFails, 331, "ProbeDuration Error" }, { &transcodeFails, 332, "TranscodeVideo Error" },
        { &uploadFails, 333, "UploadVideo Error" }, { &workflowFails, 334, "CreateWorkflow Error" } };
    for (const auto& e : expected) {
        Json stored = storedTask(e.task->id);
        EXPECT_EQ(stored["failed"], true) << e.message;
        EXPECT_EQ(stored["errorCode"], e.code);
        EXPECT_EQ(stored["errorMessage"], e.message);
    }

    // Reports are asked for before the executor goes idle and sent in the background; the three
    // media and storage failures are reported, the workflow failure is not.
    EXPECT_EQ(m_stack->logger->asked(), 3);
    // Waits up to 30 s for every background send to end before reading the cloud's logs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_stack->logger->answered() == m_stack->logger->asked(); }, 30000));
    const Json logs = cloud().state()["logs"];
    ASSERT_EQ(logs.size(), 3u) << logs.dump(2);
    std::vector<std::string> types;
    QString uploadMessage;
    for (auto log : logs) {
        const auto& request = log["request"];
        const Json body = request.is_string() ? Json::parse(request.get<std::string>()) : request;
        const auto text = QString::fromStdString(body.dump());
        for (const char* type : { "probeDuration", "transcodeVideo", "uploadVideo", "createWorkflow" }) {
            // The failure type is found by matching the exact "type" field text in the dumped
            // body.
            if (text.contains(QStringLiteral("\"type\":\"%1\"").arg(type))) {
                types.push_back(type);
                if (std::string(type) == "uploadVideo") {
                    uploadMessage = text;
                }
            }
        }
        // No report carries the session's token.
        EXPECT_FALSE(text.contains(*m_stack->auth->getIdToken()));
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string> { "probeDuration", "transcodeVideo", "uploadVideo" }));
    // The session's token may have been renewed since the report was written: its time and id claims
    // are left out of the comparison.
    const auto withoutRenewedClaims = [](QString text) {
        // Turns e.g. "exp: 1234," into "exp: *,", so that a renewed token's claims still compare
        // equal.
        return text.replace(
            QRegularExpression(QStringLiteral("\\b(iat|exp|jti|auth_time): [^,}]+")), QStringLiteral("\\1: *"));
    };
    const QString debugSuffix = " (" + m_stack->auth->getDebugInfo() + ")";
    // dump escapes the suffix as a JSON string and mid(1).chopped(1) drops its surrounding quotes,
    // so it matches the same text inside the dumped report body.
    const QString escapedSuffix = QString::fromStdString(Json(debugSuffix.toStdString()).dump()).mid(1).chopped(1);
    EXPECT_TRUE(withoutRenewedClaims(uploadMessage).contains(withoutRenewedClaims(escapedSuffix)))
        << uploadMessage.toStdString() << "\nwithout " << escapedSuffix.toStdString();
}

TEST_P(UploadRoad, ANewProcessReloadsTheQueueAndFinishesIt)
{
    const auto first = task("Before restart", false);
    const auto second = task("After restart", false);
    add({ first, second });
    auto& executor = *m_stack->executor;
    executor.start();
    // Polls the store until the first task's transcode is saved, then treats that moment as the
    // program ending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTask(first.id).contains("videoTranscoded"); }, kRunTimeoutMs));
    // The program ends here: whatever runs is dropped with it.
    executor.stop();
    // Dropping the stack releases the local store before the child opens the same one.
    m_stack.reset();

    QProcess child;
    // The child's errors go straight to this test's error output; its event lines are read only if
    // the exit code is wrong.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(qEnvironmentVariable("VANDREL_OUTPUT_DIR") + "/upload_road_child", { GetParam(), m_configPath });
    ASSERT_TRUE(child.waitForFinished(kRunTimeoutMs));
    // The child exits with 0 only after its executor reached idle; its other codes mark a usage
    // error, no restored session, its deadline, a queue already idle, or an exception.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // A new stack reads the store as the child left it; the child's session must still be
    // restorable.
    m_stack = UploadRoadStack::build(GetParam(), m_configPath);
    ASSERT_TRUE(m_stack->auth->isSignedIn());
    m_stack->open();
    EXPECT_EQ(storedTask(first.id)["succeed"], true);
    EXPECT_EQ(storedTask(second.id)["succeed"], true);
    auto state = cloud().state();
    EXPECT_EQ(state["workflows"].size(), 2u);
    // Two objects and two workflows in total, after the work was split across the two processes.
    EXPECT_EQ(state["objects"].size(), 2u);
}

// Tests are named after the parameter, e.g.
// "Regions/UploadRoad.ClipsBecomeTranscodedObjectsAndWorkflows/GlobalDev".
INSTANTIATE_TEST_SUITE_P(Regions, UploadRoad, testing::Values("GlobalDev", "ChinaDev"),
    [](const auto& info) { return std::string(info.param); });

} // namespace
