// The recording screen's ticker, its per-minute checks and its endings, on a clock the test moves,
// a scripted battery, a scripted free-space source and a camera that writes small files at once;
// the events of one start fired in every order a user can produce, and the camera's failures.

#include "app/recorder/camera_preview_controller.h"
#include "app/recorder/localized.h"
#include "app/recorder/path_utils.h"
#include "app/recorder/recorder_localized.h"
#include "app/recorder/save2gallery.h"
#include "app/recorder/unsaved_recordings.h"
#include "app/services/utility/completion.h"
#include "tests/support/fakes/fake_clock.h"
#include "tests/support/fakes/recorder_fakes.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vandrel::recorder;
using namespace vandrel::test_support;
using namespace std::chrono_literals;
using vandrel::platform::BatteryState;

namespace {

int countOf(const QStringList& messages, const QString& prefix)
{
    return int(std::count_if(
        messages.begin(), messages.end(), [&](const QString& message) { return message.startsWith(prefix); }));
}

class RecordingLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Save2Gallery::setIsAutoSave(false);
        dialogs.clear();
        snackBars.clear();
        finishedCount = 0;
        result.reset();
        clock = std::make_shared<FakeClock>();
        battery = std::make_shared<FakeBattery>();
        camera = std::make_shared<FakeCamera>(cameraFolder.path());
        camera->initError = cameraInitError;
        merger = std::make_shared<ConcatenatingMediaProcessor>();
        MediaProcessor::setInstance(merger);
        RecorderPlatform platform { camera, battery, [this]() -> QCoro::Task<qint64> { co_return freeBytes; }, clock };
        controller = std::make_unique<CameraPreviewController>(platform);
        controller->setDialogPresenter([this](RecorderDialog dialog) -> QCoro::Task<bool> {
            dialogs.append(dialog);
            co_return dialogAnswer;
        });
        QObject::connect(
            controller.get(), &CameraPreviewController::finished, [this](std::optional<RecorderResult> result) {
                ++finishedCount;
                this->result = result;
            });
        QObject::connect(controller.get(), &CameraPreviewController::snackBar,
            [this](const QString& message) { snackBars.append(message); });
        awaitTask(controller->open());
        ASSERT_TRUE(state().isCameraInit);
    }
    void TearDown() override { MediaProcessor::setInstance(nullptr); }

    const CameraState& state() const { return controller->state(); }
    // Advances the clock one second at a time, letting the event loop run the flows it starts.
    void seconds(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock->advance(1s);
            QCoreApplication::processEvents();
        }
    }
    void startRecording()
    {
        awaitTask(controller->startRecordProcess());
        ASSERT_EQ(state().recordStatus, RecordStatus::recording);
    }
    // Waits for the condition while the clock moves on: the screen's own waits (the waiting card's
    // second) run on the same clock.
    bool waitMovingTheClock(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(
            [&] {
                if (condition()) {
                    return true;
                }
                clock->advance(100ms);
                return false;
            },
            60000);
    }
    bool waitFinished()
    {
        return waitMovingTheClock([this] { return finishedCount > 0; });
    }
    // Runs a flow that may wait on the clock.
    void run(QCoro::Task<void> task)
    {
        bool done = false;
        auto wrapped = [&]() -> QCoro::Task<void> {
            co_await std::move(task);
            done = true;
        };
        auto running = wrapped();
        ASSERT_TRUE(waitMovingTheClock([&] { return done; }));
    }

    // Records two parts and presses Done while the merge fails with the given exit code; the screen
    // must close with its event log and name, once, the folder that keeps both parts.
    void endWithAFailedMerge(int failure, QString& keptIn)
    {
        merger->failWith = failure;
        startRecording();
        seconds(4);
        run(controller->pauseRecordProcess());
        awaitTask(controller->resumeVideoRecording());
        seconds(2);
        run(controller->endRecordExitPage());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->kind(), RecorderResult::Kind::eventLog);
        EXPECT_TRUE(result->value().endsWith("\nfail-error:merge refused")) << result->value().toStdString();
        const QString prefix = QStringLiteral("code: 619, Saving video failed, the recorded parts are kept in ");
        ASSERT_EQ(countOf(snackBars, prefix), 1) << snackBars.join('\n').toStdString();
        keptIn = snackBars.last().mid(prefix.size());
        EXPECT_EQ(QDir(keptIn).entryList(QDir::Files).size(), 2);
    }

    TempHome home;
    QTemporaryDir cameraFolder;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeBattery> battery;
    std::shared_ptr<FakeCamera> camera;
    std::shared_ptr<ConcatenatingMediaProcessor> merger;
    // Every initialisation of the cameras fails with this, when set.
    std::optional<vandrel::platform::CameraException> cameraInitError;
    qint64 freeBytes = 100'000'000'000;
    bool dialogAnswer = true;
    QList<RecorderDialog> dialogs;
    QStringList snackBars;
    std::unique_ptr<CameraPreviewController> controller;
    int finishedCount = 0;
    std::optional<RecorderResult> result;
};

} // namespace

TEST_F(RecordingLimitsTest, ControlsAreWithheldForTwoTicksAndTheNoteCountsDownToTheLimit)
{
    RecorderLocalized::setLocale({ "ko", "" });
    startRecording();
    EXPECT_TRUE(state().isShowTimeIndicator);
    seconds(1);
    EXPECT_FALSE(state().isRecordBtnEnabled);
    EXPECT_FALSE(state().isShowDoneBtn);
    EXPECT_EQ(state().recordingTimeString, QStringLiteral("00:01"));
    seconds(1);
    EXPECT_FALSE(state().isRecordBtnEnabled);
    seconds(1);
    EXPECT_TRUE(state().isRecordBtnEnabled);
    EXPECT_TRUE(state().isShowDoneBtn);

    seconds(2280 - 3);
    EXPECT_EQ(state().recordingTimeString, QStringLiteral("38:00"));
    EXPECT_FALSE(state().isShowTimeLeftString);
    seconds(1);
    EXPECT_TRUE(state().isShowTimeLeftString);
    EXPECT_EQ(state().recordingTimeLeftString, QStringLiteral("남은 2 분"));
    seconds(2339 - 2281);
    EXPECT_EQ(state().recordingTimeLeftString, QStringLiteral("남은 2 분"));
    seconds(1);
    EXPECT_EQ(state().recordingTimeLeftString, QStringLiteral("남은 1 분"));
    seconds(2399 - 2340);
    EXPECT_EQ(state().recordingTimeString, QStringLiteral("39:59"));
    EXPECT_EQ(finishedCount, 0);
    seconds(1);
    EXPECT_EQ(state().recordingTimeString.isEmpty(), false);
    ASSERT_TRUE(waitFinished());
    // The limit saves: the single segment is the result, in "result".
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isFile());
    EXPECT_TRUE(result->value().startsWith(PathUtils::getResultDirectory()));
    EXPECT_TRUE(QFileInfo::exists(result->value()));
    EXPECT_EQ(camera->stops, 1);
    RecorderLocalized::setLocale({ "en", "" });
}

TEST_F(RecordingLimitsTest, TheLastTimeShownIsFortyMinutes)
{
    startRecording();
    QStringList times;
    QObject::connect(&controller->notifier(), &CameraStateNotifier::stateChanged,
        [&](const CameraState& s) { times.append(s.recordingTimeString); });
    seconds(2400);
    ASSERT_TRUE(waitFinished());
    times.removeAll(QStringLiteral("00:00"));
    EXPECT_EQ(times.last(), QStringLiteral("40:00"));
}

TEST_F(RecordingLimitsTest, AfterAResumeTheRecordControlReturnsWithTheNextTick)
{
    startRecording();
    seconds(5);
    run(controller->pauseRecordProcess());
    EXPECT_EQ(state().recordStatus, RecordStatus::pause);
    const auto shownBefore = state().recordingTimeString;
    awaitTask(controller->resumeVideoRecording());
    EXPECT_EQ(state().recordStatus, RecordStatus::recording);
    EXPECT_FALSE(state().isRecordBtnEnabled);
    seconds(1);
    EXPECT_TRUE(state().isRecordBtnEnabled);
    // The ticker went on from where the pause held it.
    EXPECT_EQ(shownBefore, QStringLiteral("00:05"));
    EXPECT_EQ(state().recordingTimeString, QStringLiteral("00:06"));
}

TEST_F(RecordingLimitsTest, BatteryLevelIsReadAgainByItsLevelsSchedule)
{
    struct Case {
        int level;
        QList<int> minutes;
    };
    const QList<Case> cases {
        { 50, { 2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 15 } },
        { 70, { 3, 5, 6, 9, 10, 12, 15 } },
        { 90, { 5, 10, 15 } },
    };
    for (const auto& c : cases) {
        SetUp();
        battery->level = c.level;
        battery->levelReads = 0;
        awaitTask(controller->checkBatteryStorage(0)); // nothing: tick 0 is no minute
        controller->notifier().setBatteryLevel(c.level);
        QList<int> readAt;
        for (int minute = 1; minute <= 15; ++minute) {
            const int before = battery->levelReads;
            awaitTask(controller->checkBatteryStorage(minute * 60));
            QCoreApplication::processEvents();
            if (battery->levelReads > before) {
                readAt.append(minute);
            }
        }
        EXPECT_EQ(readAt, c.minutes) << "level " << c.level;
        EXPECT_TRUE(dialogs.isEmpty());
    }
}

TEST_F(RecordingLimitsTest, LowBatteryAtAMinutePausesThenAsks)
{
    struct Case {
        int level;
        BatteryState batteryState;
        std::optional<RecorderDialog> dialog;
    };
    const QList<Case> cases {
        { 15, BatteryState::charging, std::nullopt },
        { 15, BatteryState::discharging, RecorderDialog::lowBattery },
        { 5, BatteryState::discharging, RecorderDialog::noBattery },
        { 5, BatteryState::full, RecorderDialog::noBattery },
    };
    for (const auto& c : cases) {
        SetUp();
        battery->level = c.level;
        battery->change(c.batteryState);
        controller->notifier().setBatteryLevel(c.level);
        startRecording();
        seconds(60);
        if (!c.dialog) {
            EXPECT_TRUE(dialogs.isEmpty());
            EXPECT_EQ(state().recordStatus, RecordStatus::recording);
            continue;
        }
        ASSERT_TRUE(waitFinished());
        EXPECT_EQ(dialogs, QList<RecorderDialog>({ *c.dialog }));
        // The pause stored the segment before the dialog; "recorder__ok" saved it.
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isFile());
        EXPECT_EQ(state().logList.first(), QStringLiteral("starRecord"));
        EXPECT_TRUE(state().logList.at(1).startsWith(QStringLiteral("pause-pathExist:true-path:")));
    }
}

TEST_F(RecordingLimitsTest, LowDiskSpaceIsFiveGigabytesOrLess)
{
    struct Case {
        qint64 free;
        bool low;
    };
    for (const auto& c : { Case { 5'000'000'000, true }, Case { 5'000'000'001, false }, Case { 0, true } }) {
        freeBytes = c.free;
        EXPECT_EQ(awaitTask(controller->lowOnSpace()), c.low) << c.free;
    }
}

TEST_F(RecordingLimitsTest, LowDiskAtStartAsksAndCancelDiscards)
{
    freeBytes = 5'000'000'000;
    dialogAnswer = false;
    awaitTask(controller->startRecordProcess());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(dialogs, QList<RecorderDialog>({ RecorderDialog::lowStorage }));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(camera->stops, 0);
    EXPECT_TRUE(state().logList.isEmpty());
}

TEST_F(RecordingLimitsTest, LowDiskAtAMinutePausesAsksAndCancelDeletesTheSegments)
{
    startRecording();
    seconds(59);
    freeBytes = 4'000'000'000;
    dialogAnswer = false;
    seconds(1);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(dialogs, QList<RecorderDialog>({ RecorderDialog::lowStorage }));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(camera->stops, 1);
    EXPECT_TRUE(QDir(PathUtils::getTempDirectory()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(PathUtils::getResultDirectory()).entryList(QDir::Files).isEmpty());
}

TEST_F(RecordingLimitsTest, AnUnreadableBatteryCountsAsFull)
{
    struct Case {
        bool fails;
        int level;
    };
    for (const auto& c : { Case { true, 100 }, Case { false, 30 } }) {
        auto readBattery = std::make_shared<FakeBattery>();
        readBattery->level = 30;
        readBattery->levelFails = c.fails;
        CameraPreviewController screen(RecorderPlatform {
            camera, readBattery, []() -> QCoro::Task<qint64> { co_return 100'000'000'000; }, clock });
        awaitTask(screen.open());
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.state().batteryLevel == c.level; }, 10000))
            << c.fails << ": " << screen.state().batteryLevel;
    }
}

TEST_F(RecordingLimitsTest, OnlyTheFirstEndingEndsTheRecording)
{
    startRecording();
    seconds(60 * 2);
    // A dialog that is still open when another ending (done) starts.
    vandrel::services::Completion<bool> answer;
    controller->setDialogPresenter([&](RecorderDialog dialog) -> QCoro::Task<bool> {
        dialogs.append(dialog);
        co_return co_await answer;
    });
    battery->change(BatteryState::discharging);
    controller->notifier().setBatteryLevel(5);
    seconds(60);
    ASSERT_TRUE(waitMovingTheClock([&] { return !dialogs.isEmpty(); }));
    ASSERT_EQ(dialogs.size(), 1);
    auto done = controller->endRecordExitPage();
    auto limit = controller->endRecordExitPage(true);
    answer.resolver()(false);
    ASSERT_TRUE(waitFinished());
    // Whatever the later endings would do has happened once nothing is left to run.
    ASSERT_TRUE(waitMovingTheClock([&] { return clock->pendingCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(camera->stops, 1);
    // The done control won: the recording is saved, not discarded by the later answer.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isFile());
    EXPECT_TRUE(QFileInfo::exists(result->value()));
    // No dialog is shown once the screen is ending.
    const auto shown = dialogs.size();
    awaitTask(controller->checkBatteryStorage(240));
    EXPECT_EQ(dialogs.size(), shown);
}

TEST_F(RecordingLimitsTest, ResumedWithoutSegmentsStartsOverAndLowDiskStopsAResume)
{
    // Back in front with nothing stored: a fresh start with a new 40 minutes.
    controller->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::resumed);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().logList.isEmpty() && state().isCameraInit; }, 20000));
    EXPECT_EQ(state().logList, QStringList({ "continue-record:isListNotEmpty-false" }));
    EXPECT_EQ(state().recordStatus, RecordStatus::stop);
    EXPECT_FALSE(state().isShowTimeIndicator);

    startRecording();
    seconds(4);
    run(controller->pauseRecordProcess());
    ASSERT_EQ(state().videoList.size(), 1);
    freeBytes = 1'000;
    dialogAnswer = true;
    awaitTask(controller->resumeVideoRecording());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(dialogs, QList<RecorderDialog>({ RecorderDialog::lowStorage }));
    // "recorder__ok" saves what was recorded before the disk filled up.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isFile());
    EXPECT_EQ(camera->stops, 1);
}

TEST_F(RecordingLimitsTest, AGalleryThatCannotBeWrittenCostsNoSegment)
{
    Save2Gallery::setIsAutoSave(true);
    // A file where the gallery folder should be.
    const QString app = QDir(home.documents()).filePath("VandrelCapture");
    QDir().mkpath(app);
    QFile blocker(QDir(app).filePath("gallery"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    startRecording();
    seconds(4);
    run(controller->pauseRecordProcess());
    EXPECT_EQ(state().videoList.size(), 1);
    run(controller->endRecordExitPage());
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isFile());
    EXPECT_TRUE(QFileInfo::exists(result->value()));
    Save2Gallery::setIsAutoSave(false);
}

// The window loses focus after the record press and before the camera has started: the pause
// finds nothing recording. The start then completes, and focus returns. The recording must still
// be stored, resumable, timed and checked every minute, and savable.
TEST_F(RecordingLimitsTest, FocusLostWhileTheCameraStartsThenBackKeepsARecordingThatSavesAndIsTimed)
{
    camera->script.holdStarts = true;
    controller->pressRecord();
    controller->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::inactive);
    camera->script.answerStart(true);
    controller->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::resumed);
    ASSERT_TRUE(waitMovingTheClock([this] { return !state().isShowWaitingDialog && state().isRecordBtnEnabled; }));

    // The start that completed in the background was paused at once and its segment stored.
    EXPECT_EQ(state().recordStatus, RecordStatus::pause);
    ASSERT_EQ(state().videoList.size(), 1);
    EXPECT_FALSE(controller->cameraController()->isRecordingVideo());
    EXPECT_TRUE(state().logList.contains("continue-record:isListNotEmpty-true"));
    EXPECT_TRUE(state().isShowTimeIndicator);

    // The record control resumes it, and the ticker goes on: the done control returns and the
    // minute's disk check runs.
    camera->script.holdStarts = false;
    const QString shownAtPause = state().recordingTimeString;
    controller->pressRecord();
    ASSERT_TRUE(waitMovingTheClock([this] { return state().recordStatus == RecordStatus::recording; }));
    seconds(3);
    EXPECT_TRUE(state().isShowDoneBtn);
    EXPECT_TRUE(state().isRecordBtnEnabled);
    EXPECT_NE(state().recordingTimeString, shownAtPause);
    freeBytes = 1'000;
    seconds(60);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(dialogs, QList<RecorderDialog>({ RecorderDialog::lowStorage }));
    // "recorder__ok": both segments are saved, in recording order.
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->isFile());
    QFile merged(result->value());
    ASSERT_TRUE(merged.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QRegularExpression(R"(^\[segment (\d+)\]\[segment (\d+)\]$)").match(merged.readAll()).hasMatch());
    EXPECT_EQ(camera->script.starts, 2);
}

// One start, its events in every order a user can produce: the press, a second press, focus lost
// and back, the camera's answer or its time-out, a logout that closes the screen. One camera
// start, one outcome, and no guard or timer left behind: the record control works afterwards and
// what was recorded saves.
TEST_F(RecordingLimitsTest, TheEventsOfOneStartInEveryOrderEndInOneOutcome)
{
    enum class Event { press, secondPress, focusLost, focusBack, cameraAnswers, cameraTimesOut, logout };
    enum class Outcome { recording, paused, stopped, closed };
    struct Case {
        const char* name;
        QList<Event> events;
        Outcome outcome;
    };
    using E = Event;
    const QList<Case> cases {
        { "press, answer", { E::press, E::cameraAnswers }, Outcome::recording },
        { "press, second press, answer", { E::press, E::secondPress, E::cameraAnswers }, Outcome::recording },
        { "press, answer, second press", { E::press, E::cameraAnswers, E::secondPress }, Outcome::recording },
        { "press, focus lost, answer, focus back", { E::press, E::focusLost, E::cameraAnswers, E::focusBack },
            Outcome::paused },
        { "press, focus lost, focus back, answer", { E::press, E::focusLost, E::focusBack, E::cameraAnswers },
            Outcome::recording },
        { "press, answer, focus lost, focus back", { E::press, E::cameraAnswers, E::focusLost, E::focusBack },
            Outcome::paused },
        { "press, focus lost, answer", { E::press, E::focusLost, E::cameraAnswers }, Outcome::paused },
        { "press, focus lost, second press, answer, focus back",
            { E::press, E::focusLost, E::secondPress, E::cameraAnswers, E::focusBack }, Outcome::paused },
        { "press, time-out", { E::press, E::cameraTimesOut }, Outcome::stopped },
        { "press, second press, time-out", { E::press, E::secondPress, E::cameraTimesOut }, Outcome::stopped },
        { "press, focus lost, time-out, focus back", { E::press, E::focusLost, E::cameraTimesOut, E::focusBack },
            Outcome::stopped },
        { "press, focus lost, focus back, time-out", { E::press, E::focusLost, E::focusBack, E::cameraTimesOut },
            Outcome::stopped },
        { "press, logout, answer", { E::press, E::logout, E::cameraAnswers }, Outcome::closed },
        { "press, focus lost, logout, time-out", { E::press, E::focusLost, E::logout, E::cameraTimesOut },
            Outcome::closed },
        { "press, answer, logout", { E::press, E::cameraAnswers, E::logout }, Outcome::closed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        camera->script.holdStarts = true;
        for (const auto event : c.events) {
            switch (event) {
            case E::press:
            case E::secondPress:
                controller->pressRecord();
                break;
            case E::focusLost:
                controller->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::inactive);
                break;
            case E::focusBack:
                controller->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::resumed);
                break;
            case E::cameraAnswers:
                camera->script.answerStart(true);
                break;
            case E::cameraTimesOut:
                camera->script.answerStart(false);
                break;
            case E::logout:
                controller.reset();
                break;
            }
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(camera->script.starts, 1);
        if (c.outcome == Outcome::closed) {
            ASSERT_TRUE(waitMovingTheClock([this] { return clock->pendingCount() == 0; }));
            EXPECT_EQ(finishedCount, 0);
            EXPECT_TRUE(snackBars.isEmpty()) << snackBars.join('\n').toStdString();
            EXPECT_TRUE(camera->script.heldStarts.isEmpty());
            continue;
        }
        // The record control stays disabled for the first seconds of a recording.
        ASSERT_TRUE(waitMovingTheClock([this] {
            return !state().isShowWaitingDialog
                && (state().isRecordBtnEnabled || state().recordStatus == RecordStatus::recording);
        }));
        EXPECT_FALSE(
            controller->cameraController()->isRecordingVideo() && state().recordStatus != RecordStatus::recording);
        camera->script.holdStarts = false;
        switch (c.outcome) {
        case Outcome::recording: {
            EXPECT_EQ(state().recordStatus, RecordStatus::recording);
            EXPECT_TRUE(controller->cameraController()->isRecordingVideo());
            EXPECT_TRUE(snackBars.isEmpty()) << snackBars.join('\n').toStdString();
            // The ticker runs; the record control pauses from its third second.
            seconds(3);
            EXPECT_EQ(state().recordingTimeString, QStringLiteral("00:03"));
            EXPECT_TRUE(state().isShowDoneBtn);
            controller->pressRecord();
            ASSERT_TRUE(waitMovingTheClock([this] { return state().recordStatus == RecordStatus::pause; }));
            break;
        }
        case Outcome::paused: {
            EXPECT_EQ(state().recordStatus, RecordStatus::pause);
            EXPECT_EQ(state().videoList.size(), 1);
            EXPECT_TRUE(snackBars.isEmpty()) << snackBars.join('\n').toStdString();
            // The ticker holds while paused.
            const QString shown = state().recordingTimeString;
            seconds(5);
            EXPECT_EQ(state().recordingTimeString, shown);
            break;
        }
        case Outcome::stopped: {
            EXPECT_EQ(state().recordStatus, RecordStatus::stop);
            EXPECT_EQ(countOf(snackBars, "code: 615, start video record failed"), 1)
                << snackBars.join('\n').toStdString();
            EXPECT_FALSE(controller->isBlinking());
            EXPECT_FALSE(state().isShowTimeIndicator);
            EXPECT_EQ(clock->pendingCount(), 0);
            // A new press starts a new recording.
            controller->pressRecord();
            ASSERT_TRUE(waitMovingTheClock([this] { return state().recordStatus == RecordStatus::recording; }));
            EXPECT_EQ(camera->script.starts, 2);
            seconds(3);
            controller->pressRecord();
            ASSERT_TRUE(waitMovingTheClock([this] { return state().recordStatus == RecordStatus::pause; }));
            break;
        }
        case Outcome::closed:
            break;
        }
        run(controller->endRecordExitPage());
        EXPECT_EQ(finishedCount, 1);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isFile());
        EXPECT_TRUE(QFileInfo::exists(result->value()));
        EXPECT_EQ(clock->pendingCount(), 0);
    }
}

// Each failing camera operation reaches the user once with its code, and leaves the controls
// usable.
TEST_F(RecordingLimitsTest, AFailingCameraOperationIsReportedOnceWithItsCodeAndTheControlsStayUsable)
{
    enum class Step { start, pause, resume, torch, done };
    struct Case {
        const char* name;
        std::optional<CameraOperation> failing;
        bool cameraFails;
        QList<Step> steps;
        QString message;
    };
    const QList<Case> cases {
        { "torch without a camera", std::nullopt, true, { Step::torch },
            "code: 610, select a camera first, Exception" },
        { "torch", CameraOperation::torch, false, { Step::torch },
            "code: 611, set flash mode failed, setFlashModeFailed, torch refused" },
        { "start", CameraOperation::start, false, { Step::start },
            "code: 615, start video record failed, videoRecordingFailed, start refused" },
        { "stop at the end", CameraOperation::stop, false, { Step::start, Step::done },
            "code: 616, stop video record failed, videoRecordingFailed, stop refused" },
        { "pause", CameraOperation::stop, false, { Step::start, Step::pause },
            "code: 617, pause video record failed, videoRecordingFailed, stop refused" },
        { "resume", CameraOperation::start, false, { Step::start, Step::pause, Step::resume },
            "code: 618, resume video record failed, videoRecordingFailed, start refused" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cameraFails) {
            cameraInitError = vandrel::platform::CameraException("cameraNotReadable", QStringLiteral("busy"));
        }
        SetUp();
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            if (i == c.steps.size() - 1 && c.failing) {
                camera->script.failures = { *c.failing };
            }
            switch (c.steps.at(i)) {
            case Step::start:
                run(controller->startRecordProcess());
                seconds(3);
                break;
            case Step::pause:
                run(controller->pauseRecordProcess());
                break;
            case Step::resume:
                run(controller->resumeVideoRecording());
                break;
            case Step::torch:
                run(controller->setFlashModeOn(true));
                break;
            case Step::done:
                run(controller->endRecordExitPage());
                break;
            }
        }
        ASSERT_TRUE(waitMovingTheClock([this] { return clock->pendingCount() <= 1 && !state().isShowWaitingDialog; }));
        EXPECT_EQ(countOf(snackBars, "code: "), 1) << snackBars.join('\n').toStdString();
        EXPECT_EQ(countOf(snackBars, c.message), 1) << snackBars.join('\n').toStdString();
        if (c.steps.last() == Step::done) {
            // The ending goes on: nothing was stored, so the screen closes with nothing.
            EXPECT_EQ(finishedCount, 1);
            EXPECT_FALSE(result.has_value());
            continue;
        }
        EXPECT_FALSE(controller->isBlinking());
        EXPECT_TRUE(state().isRecordBtnEnabled);
        EXPECT_TRUE(state().isFlashBtnEnable);
        EXPECT_FALSE(state().isFlashOn);
        if (!c.cameraFails) {
            EXPECT_TRUE(state().isSwitchCameraBtnEnabled);
        }
        cameraInitError.reset();
    }
}

// A merge that fails keeps the segments in a folder of "result" of their own: the failure message
// says where, and every later opening of the recorder reminds of them until they are removed.
// An FFmpeg that ends as cancelled (255: stopped by a signal, or by the run's limit) has not saved
// the video either; the screen must not close as if nothing had been recorded.
TEST_F(RecordingLimitsTest, AMergeEndedAsCancelledFailsAloudAndKeepsTheSegments)
{
    QString folder;
    endWithAFailedMerge(MediaProcessor::kCancelled, folder);
}

TEST_F(RecordingLimitsTest, AFailedMergeSaysWhereTheSegmentsAreAndLaterOpeningsRemindOfThem)
{
    QString folder;
    ASSERT_NO_FATAL_FAILURE(endWithAFailedMerge(1, folder));
    EXPECT_EQ(QFileInfo(folder).path(), PathUtils::getResultDirectory());
    // Nothing of them lies loose in "result".
    EXPECT_TRUE(QDir(PathUtils::getResultDirectory()).entryList(QDir::Files).isEmpty());

    auto reopen = [&] {
        QStringList shown;
        CameraPreviewController screen(
            RecorderPlatform { camera, battery, []() -> QCoro::Task<qint64> { co_return 100'000'000'000; }, clock });
        QObject::connect(
            &screen, &CameraPreviewController::snackBar, [&](const QString& message) { shown.append(message); });
        awaitTask(screen.open());
        return shown;
    };
    EXPECT_EQ(reopen(), QStringList({ "Recorded parts that could not be saved are kept in " + folder }));
    EXPECT_EQ(reopen().size(), 1);
    // Once the user has dealt with them, the reminder and the emptied folder go.
    for (const auto& name : QDir(folder).entryList(QDir::Files)) {
        QFile::remove(QDir(folder).filePath(name));
    }
    EXPECT_TRUE(reopen().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Two running copies of the program share "rec_temp". The second copy's opening takes only what no
// running recorder holds (what a killed program left, even under a lock its dead holder left), and
// leaves the first copy's parts where they are, so the first copy's Done still saves them.
TEST_F(RecordingLimitsTest, AnOpeningTakesOnlyWhatNoRunningRecorderHoldsAndTheHoldersDoneSavesItsParts)
{
    startRecording();
    seconds(4);
    run(controller->pauseRecordProcess());
    awaitTask(controller->resumeVideoRecording());
    seconds(2);
    run(controller->pauseRecordProcess());
    const QStringList parts = state().videoList;
    ASSERT_EQ(parts.size(), 2);
    QByteArray recorded;
    for (const auto& part : parts) {
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        recorded += file.readAll();
    }

    // A process that has ended, as the holder of a lock left behind.
    qint64 deadPid = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("true"), {}, {}, &deadPid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(deadPid)); }, 20000));
    const QByteArray deadLock = QByteArray::number(deadPid) + "\ntrue\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const QDir temp(PathUtils::getTempDirectory());
    auto write = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(temp.filePath("killed.segment"), "[killed]");
    write(temp.filePath("stale.segment"), "[stale]");
    write(temp.filePath("stale.segment.lock"), deadLock);
    write(temp.filePath("gone.segment.lock"), deadLock);

    QStringList shown;
    {
        CameraPreviewController second(
            RecorderPlatform { camera, battery, []() -> QCoro::Task<qint64> { co_return 100'000'000'000; }, clock });
        QObject::connect(
            &second, &CameraPreviewController::snackBar, [&](const QString& message) { shown.append(message); });
        awaitTask(second.open());
    }
    for (const auto& part : parts) {
        EXPECT_TRUE(QFileInfo::exists(part)) << part.toStdString();
    }
    const auto folders = UnsavedRecordings::folders();
    ASSERT_EQ(folders.size(), 1) << shown.join('\n').toStdString();
    EXPECT_EQ(
        QDir(folders.first()).entryList(QDir::Files, QDir::Name), QStringList({ "killed.segment", "stale.segment" }));
    EXPECT_TRUE(shown.join('\n').contains(folders.first())) << shown.join('\n').toStdString();
    for (const char* lock : { "stale.segment.lock", "gone.segment.lock" }) {
        EXPECT_FALSE(QFileInfo::exists(temp.filePath(lock))) << lock;
    }

    run(controller->endRecordExitPage());
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->isFile()) << result->value().toStdString();
    QFile saved(result->value());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), recorded);
    EXPECT_TRUE(temp.entryList(QDir::Files | QDir::Hidden).isEmpty())
        << temp.entryList(QDir::Files).join(", ").toStdString();
}
