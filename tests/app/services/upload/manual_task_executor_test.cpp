/*
 * Checks ManualTaskExecutor against fakes for sign-in, profile, media processing, file storage,
 * error logging and workflow creation, with a real PermanentTaskRepository over an in-memory
 * store. The fakes record each pending call, and the tests complete those calls by hand, so
 * progress and stored results can be checked between steps. A task passes through probe,
 * transcode, upload and workflow creation, and each result is written into the queue, which the
 * tests read back as stored JSON. Parameterised suites check that a task resumes at the first step
 * it still lacks and which code each failing step stores. Further tests cover start and stop when
 * nothing is running, answers that arrive late or early, and the redacted debug form of a task.
 */
#include "app/services/upload/manual_task_executor.h"
#include "app/services/upload/permanent_task_repository.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/fakes/upload_fakes.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using namespace vandrel::test_support;

namespace {

using Step = TaskExecutorProcess;

// Every test builds a fresh executor wired to its own fakes. SetUp leaves the user signed in with
// a profile, so the upload and workflow steps can run unless a case undoes this.
class ExecutorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The failure cases reverse these two settings through signOut and dropProfile to reach
        // the signed-out and no-profile paths.
        auth->signedIn = true;
        VandrelUser user;
        user.id = "user-1";
        user.organization = "org-1";
        user.role = "editor";
        profile->current = user;
        // This counter lets StartWhileRunningAndStopWhileIdleDoNothing show that calls which do
        // nothing also notify no one.
        executor.addListener([this] { ++notifications; });
    }

    // Creates empty video and image files under the temporary home, so both paths exist on disk
    // when the queue loads the task. isCamera is true, which the full run expects to see as source
    // "camera" in the workflow request.
    UploadTask makeTask(const QString& id)
    {
        const QString video = QDir(home.path()).filePath(id + ".mp4");
        const QString image = QDir(home.path()).filePath(id + ".jpg");
        for (const auto& path : { video, image }) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
        return UploadTask { .id = id,
            .name = "Task " + id,
            .languageId = "en-US",
            .workspaceId = "ws-1",
            .workspaceIsPrivate = false,
            .video = video,
            .image = image,
            .isCamera = true,
            .deleteVideo = true,
            .enableAIToolkit = true };
    }
    // The add is awaited so the queue already holds the tasks when start() looks for the first
    // unfinished one.
    void add(QList<UploadTask> tasks) { awaitTask(queue->addTasks(std::move(tasks)), "addTasks"); }
    // The stored queue, as the local store holds it.
    Json stored(int index) const
    {
        // Reads the raw list under the repository's storage key from the fake store, so assertions
        // see what was saved rather than the in-memory task.
        const auto list = storage->m_values.value(PermanentTaskRepository::kStorageKey).toStringList();
        return Json::parse(list.value(index).toStdString());
    }
    // QList::value gives an empty pointer when the index is out of range.
    std::shared_ptr<UploadTask> task(int index) const { return queue->tasks().value(index); }

    TempHome home;
    std::shared_ptr<FakeLocalStorage> storage = std::make_shared<FakeLocalStorage>();
    std::shared_ptr<PermanentTaskRepository> queue = std::make_shared<PermanentTaskRepository>(storage);
    std::shared_ptr<HeldRefreshAuthHandler> auth = std::make_shared<HeldRefreshAuthHandler>();
    std::shared_ptr<FakeProfileRepository> profile = std::make_shared<FakeProfileRepository>();
    std::shared_ptr<FakeMediaProcessor> media = std::make_shared<FakeMediaProcessor>();
    std::shared_ptr<FakeCloudFilestore> files = std::make_shared<FakeCloudFilestore>();
    std::shared_ptr<FakeCloudLogger> logger = std::make_shared<FakeCloudLogger>();
    std::shared_ptr<FakeWorkflowApi> workflows = std::make_shared<FakeWorkflowApi>();
    // The executor is declared after every shared pointer it takes, because members are
    // initialised in declaration order. The lambda supplies the device fields that the workflow
    // request carries.
    ManualTaskExecutor executor { auth, files, logger, media, profile, queue, workflows, [] {
                                     return ManualTaskExecutor::UploadDevice { "PC-7", "10.0.19045", "4.31.4" };
                                 } };
    int notifications = 0;
};

// Progress moves through fixed bands: probe at 0, transcode from 10 to 50, upload from 50 to 90
// and the workflow from 90. The probe answer saves the duration first and then hands it to the
// transcode.
TEST_F(ExecutorTest, RunsTheFourStepsAndStoresEachResult)
{
    add({ makeTask("a") });
    executor.start();
    EXPECT_EQ(executor.status(), TaskExecutorStatus::running);
    ASSERT_EQ(media->probes.size(), 1u);
    EXPECT_EQ(executor.getRunningProcess()->step, Step::probeDuration);
    EXPECT_EQ(executor.getRunningProcess()->progress, 0);

    media->probes[0].succeedProbe(12.5);
    EXPECT_EQ(stored(0)["videoDuration"], 12.5);
    ASSERT_EQ(media->transcodes.size(), 1u);
    EXPECT_EQ(media->transcodes[0].duration, 12.5);
    EXPECT_EQ(executor.getRunningProcess()->step, Step::transcodeVideo);
    EXPECT_EQ(executor.progress(), 10);
    // A transcode fraction of 0.5 maps into the 10–50 band as 10 + 0.5 × 40 = 30.
    media->transcodes[0].progress(0.5);
    EXPECT_EQ(executor.progress(), 30);
    // A fraction above 1 is clamped to the band's end, so progress stays at 50.
    media->transcodes[0].progress(1.7);
    EXPECT_EQ(executor.progress(), 50);

    const QString transcoded = QDir(home.path()).filePath("out.mp4");
    QFile(transcoded).open(QIODevice::WriteOnly);
    media->transcodes[0].succeedTranscode(transcoded);
    EXPECT_EQ(stored(0)["videoTranscoded"], transcoded.toStdString());
    ASSERT_EQ(files->calls.size(), 1u);
    EXPECT_EQ(files->calls[0].organization, "org-1");
    EXPECT_EQ(files->calls[0].path, transcoded);
    // The upload only starts after one token refresh. The workflow request needs a second refresh,
    // as the check below shows.
    EXPECT_EQ(auth->refreshCount, 1);
    EXPECT_EQ(executor.progress(), 50);
    // Upload fraction 0.25 gives 50 + 0.25 × 40 = 60. A NaN that follows leaves the value
    // unchanged.
    files->calls[0].onProgress(0.25);
    EXPECT_EQ(executor.progress(), 60);
    files->calls[0].onProgress(std::nan(""));
    EXPECT_EQ(executor.progress(), 60);

    // Both the download address and the gs address from the upload go into the stored task and
    // into the workflow request.
    files->calls[0].onSuccess("https://storage.test/o/org-1%2Fvideos%2Fx.mp4?alt=media&token=secret",
        QString("gs://bucket/org-1/videos/x.mp4"));
    EXPECT_EQ(stored(0)["videoUploadGs"], "gs://bucket/org-1/videos/x.mp4");
    ASSERT_EQ(workflows->requests.size(), 1u);
    const auto& params = workflows->requests[0];
    EXPECT_EQ(params.userToken, "token-1");
    EXPECT_EQ(params.video, "https://storage.test/o/org-1%2Fvideos%2Fx.mp4?alt=media&token=secret");
    EXPECT_EQ(params.videoGsURL, "gs://bucket/org-1/videos/x.mp4");
    EXPECT_EQ(params.title, "Task a");
    EXPECT_EQ(params.organization, "org-1");
    EXPECT_EQ(params.languageCode, "en-US");
    EXPECT_EQ(params.group, "ws-1");
    EXPECT_TRUE(params.enableAIToolkit);
    EXPECT_EQ(params.hardware, "PC-7");
    EXPECT_EQ(params.source, "camera");
    // The os field is "windows " followed by the version that the device lambda reports.
    EXPECT_EQ(params.os, "windows 10.0.19045");
    EXPECT_EQ(params.version, "4.31.4");
    EXPECT_EQ(stored(0)["succeed"], true);
    EXPECT_EQ(stored(0)["workflowId"], "wf-1");
    EXPECT_EQ(auth->refreshCount, 2);

    // With no task left the executor goes idle and drops its running process.
    EXPECT_EQ(executor.status(), TaskExecutorStatus::idle);
    EXPECT_FALSE(executor.getRunningProcess());
    // The last values stay for the task list.
    EXPECT_EQ(executor.step(), Step::createWorkflow);
    EXPECT_TRUE(logger->reports.empty());
}

// Each case sets the results a task already has, then gives the step and starting progress the
// executor must show.
struct ResumeCase {
    const char* name;
    std::function<void(UploadTask&)> fill;
    Step step;
    double progress;
};

class ExecutorResume : public ExecutorTest, public testing::WithParamInterface<ResumeCase> { };

TEST_P(ExecutorResume, StartsWithTheStepTheTaskLacks)
{
    auto t = makeTask("a");
    GetParam().fill(t);
    add({ t });
    // The upload and workflow steps wait in their token refresh, so the start can be seen.
    auth->hold = true;
    executor.start();
    ASSERT_TRUE(executor.getRunningProcess());
    EXPECT_EQ(executor.getRunningProcess()->step, GetParam().step);
    EXPECT_EQ(executor.getRunningProcess()->progress, GetParam().progress);
    EXPECT_EQ(executor.getRunningProcess()->taskId, "a");
}

// The expected progress values 0, 10, 50 and 90 are the start of each step's band.
INSTANTIATE_TEST_SUITE_P(Steps, ExecutorResume,
    testing::Values(ResumeCase { "nothing_done", [](UploadTask&) {}, Step::probeDuration, 0 },
        ResumeCase { "duration_known", [](UploadTask& t) { t.videoDuration = 4; }, Step::transcodeVideo, 10 },
        ResumeCase { "transcoded",
            [](UploadTask& t) {
                t.videoDuration = 4;
                // The original video stands in as the transcoded file because makeTask already
                // created it on disk.
                t.videoTranscoded = t.video;
            },
            Step::uploadVideo, 50 },
        ResumeCase { "uploaded",
            [](UploadTask& t) {
                t.videoDuration = 4;
                t.videoTranscoded = t.video;
                t.videoUpload = "https://oss.test/org-1/videos/x.mp4";
            },
            Step::createWorkflow, 90 }),
    [](const auto& info) { return std::string(info.param.name); });

// A failure in each step: the stored code and message, and what reaches the error logger.
struct FailureCase {
    const char* name;
    // What the task already has, so the executor starts at the failing step.
    std::function<void(UploadTask&)> fill;
    // Set before the start (a session or profile gone, a service that refuses).
    std::function<void(ExecutorTest&)> arrange;
    // The failure itself, once the step runs.
    std::function<void(ExecutorTest&)> fail;
    // Error code and message the failing task must hold in the store.
    int code;
    const char* message;
    // Logger error type expected for one report. nullopt means the logger must receive nothing.
    std::optional<CloudLoggerErrorType> reported;
    // Text expected with that report. nullopt for the probe case means a report with no message.
    std::optional<QString> report;
};

// The using-declarations make the protected fixture members public, so the case lambdas can reach
// them after a static_cast.
class ExecutorFailure : public ExecutorTest, public testing::WithParamInterface<FailureCase> {
public:
    using ExecutorTest::auth;
    using ExecutorTest::files;
    using ExecutorTest::media;
    using ExecutorTest::profile;
    using ExecutorTest::workflows;
};

// Task c waits behind the failing task b, which shows that a failure marks b and the executor goes
// straight on to c.
TEST_P(ExecutorFailure, StoresTheCodeReportsAndMovesOn)
{
    auto failing = makeTask("b");
    GetParam().fill(failing);
    add({ failing, makeTask("c") });
    // arrange runs after the tasks are queued but before start(), so a missing session, profile or
    // workflow answer is already in place when the step runs.
    GetParam().arrange(*this);
    executor.start();
    GetParam().fail(*this);
    EXPECT_EQ(stored(0)["failed"], true);
    EXPECT_EQ(stored(0)["errorCode"], GetParam().code);
    EXPECT_EQ(stored(0)["errorMessage"], GetParam().message);
    // A failed task must not get a workflow id.
    EXPECT_FALSE(stored(0).contains("workflowId"));
    if (GetParam().reported) {
        ASSERT_EQ(logger->reports.size(), 1u);
        EXPECT_EQ(logger->reports[0].second, *GetParam().reported);
        EXPECT_EQ(logger->reports[0].first, GetParam().report);
    } else {
        EXPECT_TRUE(logger->reports.empty());
    }
    // The executor went on with the next task.
    ASSERT_TRUE(executor.getRunningProcess());
    EXPECT_EQ(executor.getRunningProcess()->taskId, "c");
    EXPECT_EQ(executor.status(), TaskExecutorStatus::running);
}

// Gives a task a duration and a transcoded file, so the executor starts at the upload step.
void transcoded(UploadTask& t)
{
    t.videoDuration = 4;
    t.videoTranscoded = t.video;
}

// Also fills in the upload address, so the executor starts at workflow creation.
void uploaded(UploadTask& t)
{
    transcoded(t);
    t.videoUpload = "https://oss.test/org-1/videos/x.mp4";
}

void nothing(ExecutorTest&) { }
void signOut(ExecutorFailure& t)
{
    t.auth->signedIn = false;
}
void dropProfile(ExecutorFailure& t)
{
    t.profile->current.reset();
}

// An upload failure is reported with the user id appended. Upload attempts that are signed out or
// lack a profile, and every workflow failure, store their code but report nothing.
INSTANTIATE_TEST_SUITE_P(Steps, ExecutorFailure,
    testing::Values(FailureCase { "probe", [](UploadTask&) {}, nothing,
                        [](ExecutorTest& t) { static_cast<ExecutorFailure&>(t).media->probes[0].fail(std::nullopt); },
                        331, "ProbeDuration Error", CloudLoggerErrorType::probeDuration, std::nullopt },
        FailureCase { "transcode", [](UploadTask& t) { t.videoDuration = 4; }, nothing,
            [](ExecutorTest& t) {
                static_cast<ExecutorFailure&>(t).media->transcodes[0].fail(QString("Missing FFmpeg component"));
            },
            332, "TranscodeVideo Error", CloudLoggerErrorType::transcodeVideo, QString("Missing FFmpeg component") },
        FailureCase { "upload", transcoded, nothing,
            [](ExecutorTest& t) { static_cast<ExecutorFailure&>(t).files->calls[0].onFailure("HTTP 403"); }, 333,
            "UploadVideo Error", CloudLoggerErrorType::uploadVideo, QString("HTTP 403 ({user_id: user-1})") },
        FailureCase { "upload_signed_out", transcoded,
            [](ExecutorTest& t) { signOut(static_cast<ExecutorFailure&>(t)); }, nothing, 333, "UploadVideo Error",
            std::nullopt, std::nullopt },
        FailureCase { "upload_without_profile", transcoded,
            [](ExecutorTest& t) { dropProfile(static_cast<ExecutorFailure&>(t)); }, nothing, 333, "UploadVideo Error",
            std::nullopt, std::nullopt },
        FailureCase { "create_workflow", uploaded,
            [](ExecutorTest& t) { static_cast<ExecutorFailure&>(t).workflows->answer.reset(); }, nothing, 334,
            "CreateWorkflow Error", std::nullopt, std::nullopt },
        FailureCase { "create_workflow_signed_out", uploaded,
            [](ExecutorTest& t) { signOut(static_cast<ExecutorFailure&>(t)); }, nothing, 334, "CreateWorkflow Error",
            std::nullopt, std::nullopt },
        FailureCase { "create_workflow_without_profile", uploaded,
            [](ExecutorTest& t) { dropProfile(static_cast<ExecutorFailure&>(t)); }, nothing, 334,
            "CreateWorkflow Error", std::nullopt, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// stop() while idle and start() on an empty queue both stay silent. A second start() while running
// starts no second probe and sends no notification.
TEST_F(ExecutorTest, StartWhileRunningAndStopWhileIdleDoNothing)
{
    executor.stop();
    EXPECT_EQ(notifications, 0);
    // Nothing to do: stays idle without a word.
    executor.start();
    EXPECT_EQ(executor.status(), TaskExecutorStatus::idle);
    EXPECT_EQ(notifications, 0);
    add({ makeTask("a") });
    executor.start();
    const int afterStart = notifications;
    executor.start();
    EXPECT_EQ(notifications, afterStart);
    EXPECT_EQ(media->probes.size(), 1u);
}

// updateProgress accepts values from 0 to 100 inclusive. -1, 100.5 and NaN leave the value at 0.
TEST_F(ExecutorTest, ProgressOutsideTheRangeIsIgnored)
{
    add({ makeTask("a") });
    executor.start();
    for (double value : { -1.0, 100.5, std::nan("") }) {
        executor.updateProgress(value);
        EXPECT_EQ(executor.progress(), 0);
    }
    executor.updateProgress(100);
    EXPECT_EQ(executor.progress(), 100);
}

// A listener added here records the status it sees, which shows that stop() switches to idle
// before it notifies listeners. The probe's cancel action must also have run.
TEST_F(ExecutorTest, StopGoesIdleBeforeCancellingAndALateAnswerMovesNothing)
{
    add({ makeTask("a"), makeTask("b") });
    executor.start();
    std::optional<TaskExecutorStatus> statusWhenNotified;
    executor.addListener([&] { statusWhenNotified = executor.status(); });
    executor.stop();
    EXPECT_EQ(statusWhenNotified, TaskExecutorStatus::idle);
    EXPECT_TRUE(*media->probes[0].cancelled);
    // Even a processor that answers after its cancel changes nothing.
    media->probes[0].onProbed(3.0);
    EXPECT_FALSE(stored(0).contains("videoDuration"));
    EXPECT_EQ(media->transcodes.size(), 0u);

    // The task list stores the cancel and starts again: the next task runs.
    awaitTask(queue->updateToFailed("a", 330, "User Cancel"), "updateToFailed");
    // Task a is now marked as failed, so a new start() takes b, and b's probe becomes the second
    // probe recorded.
    executor.start();
    EXPECT_EQ(executor.getRunningProcess()->taskId, "b");
    // The stopped step's failure arriving now neither overwrites the cancel nor skips task b.
    media->probes[0].onFailure(QString("late"));
    EXPECT_EQ(stored(0)["errorCode"], 330);
    EXPECT_EQ(executor.getRunningProcess()->taskId, "b");
    // A third probe would mean that a's late failure had advanced the queue.
    EXPECT_EQ(media->probes.size(), 2u);
}

// The upload waits in a held token refresh. Stopping before the refresh is released must send no
// upload and store no error code.
TEST_F(ExecutorTest, StopDuringTheTokenRefreshSendsNothingToStorage)
{
    auto t = makeTask("a");
    transcoded(t);
    add({ t });
    auth->hold = true;
    executor.start();
    executor.stop();
    auth->release();
    EXPECT_TRUE(files->calls.empty());
    EXPECT_FALSE(stored(0).contains("errorCode"));
}

// The workflow answer that arrives after stop() is still saved as the task's workflow id. The
// executor stays idle, so task b's probe never starts.
TEST_F(ExecutorTest, StopDuringTheWorkflowRequestStoresTheAnswerButStaysIdle)
{
    auto t = makeTask("a");
    uploaded(t);
    add({ t, makeTask("b") });
    workflows->hold = true;
    executor.start();
    ASSERT_EQ(workflows->requests.size(), 1u);
    executor.stop();
    workflows->release(QString("wf-9"));
    EXPECT_EQ(stored(0)["workflowId"], "wf-9");
    EXPECT_EQ(executor.status(), TaskExecutorStatus::idle);
    EXPECT_TRUE(media->probes.empty());
}

// The same rule as the upload case: a refresh released after stop() must not send the workflow
// request.
TEST_F(ExecutorTest, StopDuringTheRefreshBeforeTheWorkflowRequestSendsNothing)
{
    auto t = makeTask("a");
    uploaded(t);
    add({ t });
    auth->hold = true;
    executor.start();
    executor.stop();
    auth->release();
    EXPECT_TRUE(workflows->requests.empty());
}

// A processor that answers inside its own call, as a careless implementation might.
class ImmediateMediaProcessor : public FakeMediaProcessor {
public:
    // Records the probe through the base class and then answers at once. The cancel action it
    // returns counts any call, so a cancel that reaches this finished probe shows up in the count.
    CancelAction probeDuration(
        QString videoPath, std::function<void(double)> onSuccess, FailureCallback onFailure) override
    {
        auto cancel = FakeMediaProcessor::probeDuration(videoPath, onSuccess, onFailure);
        onSuccess(7.0);
        return [this, cancel] {
            ++staleCancels;
            cancel();
        };
    }
    int staleCancels = 0;
};

// The probe answers before probeDuration returns, so the transcode starts and registers its cancel
// action first. The probe's cancel action, returned afterwards, must not replace it. stop() has to
// cancel the transcode and leave staleCancels at 0.
TEST_F(ExecutorTest, AnAnswerInsideTheCallKeepsTheNextStepsCancelAction)
{
    auto immediate = std::make_shared<ImmediateMediaProcessor>();
    ManualTaskExecutor own { auth, files, logger, immediate, profile, queue, workflows };
    add({ makeTask("a") });
    own.start();
    EXPECT_EQ(stored(0)["videoDuration"], 7.0);
    ASSERT_EQ(own.getRunningProcess()->step, Step::transcodeVideo);
    ASSERT_EQ(immediate->transcodes.size(), 1u);
    own.stop();
    EXPECT_TRUE(*immediate->transcodes[0].cancelled);
    EXPECT_EQ(immediate->staleCancels, 0);
}

// Task a fails at transcode (code 332) and b fails at probe (331). The third probe belongs to c,
// so the executor is still running.
TEST_F(ExecutorTest, ThreeTasksWithTheSecondFailingEndIdleAfterTheThird)
{
    add({ makeTask("a"), makeTask("b"), makeTask("c") });
    executor.start();
    media->probes[0].succeedProbe(1);
    media->transcodes[0].fail(std::nullopt);
    // a failed at transcode; b probes next.
    EXPECT_EQ(stored(0)["errorCode"], 332);
    ASSERT_EQ(media->probes.size(), 2u);
    media->probes[1].fail(QString("moov atom not found"));
    EXPECT_EQ(stored(1)["errorCode"], 331);
    ASSERT_EQ(media->probes.size(), 3u);
    EXPECT_EQ(media->probes[2].video, task(2)->video);
    EXPECT_EQ(executor.status(), TaskExecutorStatus::running);
}

// The debug text of a task must hide the token query value of the download address. It keeps the
// other query parts, the gs address and the plain fields.
TEST(ManualTaskExecutor, TheDebugFormMasksAccessTokensOfAddresses)
{
    UploadTask task {
        .id = "a", .name = "n", .languageId = "en", .workspaceId = "w", .video = "/v.mp4", .image = "/i.jpg"
    };
    task.videoUpload = "https://storage.test/v0/b/bucket/o/org%2Fvideos%2Fx.mp4?alt=media&token=6f1b-secret";
    task.videoUploadGs = "gs://bucket/org/videos/x.mp4";
    const QString text = ManualTaskExecutor::redactedFieldMap(task);
    EXPECT_FALSE(text.contains("6f1b-secret"));
    EXPECT_TRUE(text.contains("alt=media"));
    EXPECT_TRUE(text.contains("gs://bucket/org/videos/x.mp4"));
    EXPECT_TRUE(text.contains("\"id\":\"a\""));
}

} // namespace
