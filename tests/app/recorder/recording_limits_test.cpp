// The recording screen's ticker, its per-minute checks and its endings, on a clock the test moves,
// a scripted battery, a scripted free-space source and a camera that writes small files at once.

#include "app/recorder/camera_preview_controller.h"
#include "app/recorder/localized.h"
#include "app/recorder/path_utils.h"
#include "app/recorder/recorder_localized.h"
#include "app/recorder/save2gallery.h"
#include "app/services/utility/completion.h"
#include "tests/support/fakes/fake_clock.h"
#include "tests/support/fakes/recorder_fakes.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::recorder;
using namespace vandrel::test_support;
using namespace std::chrono_literals;
using vandrel::platform::BatteryState;

namespace {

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
    // The screen's own waits (the waiting card's second) run on the same clock, so it moves on.
    bool waitFinished()
    {
        for (int i = 0; i < 500 && finishedCount == 0; ++i) {
            clock->advance(100ms);
            QTest::qWait(2);
        }
        return finishedCount > 0;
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
        for (int i = 0; i < 500 && !done; ++i) {
            clock->advance(100ms);
            QTest::qWait(2);
        }
        ASSERT_TRUE(done);
    }

    TempHome home;
    QTemporaryDir cameraFolder;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeBattery> battery;
    std::shared_ptr<FakeCamera> camera;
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
        QTest::qWait(1);
        EXPECT_EQ(screen.state().batteryLevel, c.level) << c.fails;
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
    for (int i = 0; i < 100 && dialogs.isEmpty(); ++i) {
        clock->advance(100ms);
        QTest::qWait(2);
    }
    ASSERT_EQ(dialogs.size(), 1);
    auto done = controller->endRecordExitPage();
    auto limit = controller->endRecordExitPage(true);
    answer.resolver()(false);
    ASSERT_TRUE(waitFinished());
    QTest::qWait(50);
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
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().logList.isEmpty() && state().isCameraInit; }, 2000));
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
