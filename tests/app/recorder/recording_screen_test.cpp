// The recording screen driven on the synthetic camera, which writes real video files: segments,
// the merge, gallery copies, the event log, camera switch and torch, the lifecycle, a merge that
// fails without losing the recording, and a screen that goes without saving (its window closed,
// its session expired, the program killed) without losing it either.

#include "app/recorder/camera_preview_page.h"
#include "app/recorder/ffmpeg_media_processor_windows.h"
#include "app/recorder/localized.h"
#include "app/recorder/path_utils.h"
#include "app/recorder/save2gallery.h"
#include "app/recorder/unsaved_recordings.h"
#include "app/services/utility/completion.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/camera/synthetic_camera.h"
#include "tests/support/fakes/recorder_fakes.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vandrel::recorder;
using namespace vandrel::test_support;
using vandrel::engine::Navigator;
using vandrel::engine::RouteCompletion;

namespace {

// Every picture of the file, scaled to 16 x 16 RGB, in playing order.
QByteArray picturesOf(const QString& path)
{
    return runToEnd("ffmpeg",
        { "-v", "error", "-i", path, "-map", "0:v:0", "-vf", "scale=16:16", "-fps_mode", "passthrough", "-f",
            "rawvideo", "-pix_fmt", "rgb24", "pipe:1" });
}

double durationOf(const QString& path)
{
    return runToEnd("ffprobe", { "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path })
        .trimmed()
        .toDouble();
}

QString ffmpegRoot()
{
    static QTemporaryDir root;
    return root.path();
}

bool playsWithPicture(const QString& path)
{
    return streamsOf(path).contains(QStringLiteral("video:h264")) && durationOf(path) > 0;
}

// Holds every merge until the test lets it run.
class HeldMediaProcessor : public MediaProcessor {
public:
    explicit HeldMediaProcessor(std::shared_ptr<MediaProcessor> inner)
        : m_inner(std::move(inner))
    {
    }
    QList<std::function<void(bool)>> held;
    QCoro::Task<MediaSession> executeArguments(QStringList arguments) override
    {
        vandrel::services::Completion<bool> go;
        held.append(go.resolver());
        co_await go;
        co_return co_await m_inner->executeArguments(arguments);
    }

private:
    std::shared_ptr<MediaProcessor> m_inner;
};

class RecordingScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Save2Gallery::setIsAutoSave(false);
        useProcessor(std::make_shared<FFmpegMediaProcessorWindows>(locationUnder(ffmpegRoot())));
        battery = std::make_shared<FakeBattery>();
        vandrel::platform::SyntheticCamera::Options options;
        options.size = QSize(320, 240);
        options.frameRate = 15;
        options.outputFolder = cameraFolder.path();
        platform = RecorderPlatform { std::make_shared<vandrel::platform::SyntheticCamera>(options), battery,
            []() -> QCoro::Task<qint64> { co_return 100'000'000'000; },
            std::make_shared<vandrel::services::SystemClock>() };
        navigator.resize(960, 540);
        navigator.pushRoute(new QWidget);
        navigator.show();
    }
    void TearDown() override
    {
        if (page && !route->isCompleted()) {
            awaitTask(page->controller().endRecordExitPage(true));
            EXPECT_TRUE(QTest::qWaitFor([this] { return route->isCompleted(); }, 20000));
        }
        vandrel::engine::AppLifecycle::instance().handleAppLifecycleStateChanged(
            vandrel::engine::AppLifecycleState::resumed);
        MediaProcessor::setInstance(nullptr);
        delete window;
    }

    void useProcessor(std::shared_ptr<MediaProcessor> inner)
    {
        processor = std::make_shared<CountingMediaProcessor>(std::move(inner));
        MediaProcessor::setInstance(processor);
    }

    void open() { openIn(navigator); }
    void openIn(Navigator& host)
    {
        page = new CameraPreviewPage(platform, nullptr);
        vandrel::engine::RouteOptions options;
        options.onBackRefused = [p = QPointer(page)] { p->requestBack(); };
        route = host.pushRoute(page, options);
        QObject::connect(&page->controller(), &CameraPreviewController::snackBar,
            [this](const QString& message) { snackBars.append(message); });
        QObject::connect(&page->controller(), &CameraPreviewController::finished,
            [this](const std::optional<RecorderResult>&) { finalLog = page->controller().state().logList; });
        ASSERT_TRUE(waitFor([this] {
            return state().isCameraInit && state().isRecordBtnEnabled
                && page->controller().cameraController() != nullptr
                && page->controller().cameraController()->isInitialized();
        }));
    }

    // The recorder in a window of its own, which the test closes as the program's window closes:
    // everything in it is deleted at once.
    void openInWindow()
    {
        window = new Navigator;
        window->resize(960, 540);
        window->pushRoute(new QWidget);
        window->show();
        openIn(*window);
    }
    // Seconds of recorded time as the screen counts them, pauses excluded.
    int recordedSeconds() const
    {
        const auto parts = state().recordingTimeString.split(':');
        return parts.value(0).toInt() * 60 + parts.value(1).toInt();
    }
    void recordAtLeast(int seconds)
    {
        ASSERT_TRUE(waitFor(
            [&] { return state().recordStatus == RecordStatus::recording && recordedSeconds() >= seconds; }, 60000));
    }
    // The folders of "result" that hold what was recorded but not saved.
    static QStringList keptFolders()
    {
        const QDir result(PathUtils::getResultDirectory());
        QStringList folders;
        for (const auto& name : result.entryList({ "unsaved_*" }, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            folders.append(QDir::toNativeSeparators(result.filePath(name)));
        }
        return folders;
    }
    static QStringList keptFiles()
    {
        QStringList files;
        for (const auto& folder : keptFolders()) {
            files += filesIn(folder);
        }
        return files;
    }
    // Every kept file plays, and together they hold at least the recorded time.
    void expectKept(int seconds)
    {
        const auto files = keptFiles();
        ASSERT_FALSE(files.isEmpty());
        double total = 0;
        for (const auto& file : files) {
            EXPECT_TRUE(playsWithPicture(file)) << file.toStdString();
            total += durationOf(file);
        }
        // Stream copies end on whole frames.
        EXPECT_GE(total, seconds - 0.2) << files.join(", ").toStdString();
    }
    // The next opening names every folder of kept recordings and leaves no recording anywhere else.
    void expectNamedAtTheNextOpening()
    {
        const auto folders = keptFolders();
        snackBars.clear();
        open();
        const QString shown = snackBars.join('\n');
        if (folders.isEmpty()) {
            EXPECT_FALSE(shown.contains(Localized::string("recorder__unsaved_parts_kept_in"))) << shown.toStdString();
        }
        for (const auto& folder : folders) {
            EXPECT_TRUE(shown.contains(Localized::string("recorder__unsaved_parts_kept_in")) && shown.contains(folder))
                << shown.toStdString();
        }
        EXPECT_TRUE(filesIn(PathUtils::getTempDirectory()).isEmpty());
        EXPECT_TRUE(QDir(cameraFolder.path()).entryList({ "*.mp4" }, QDir::Files).isEmpty());
        EXPECT_TRUE(filesIn(PathUtils::getResultDirectory()).isEmpty());
        awaitTask(page->controller().endRecordExitPage(true));
        EXPECT_TRUE(waitFor([this] { return route->isCompleted(); }));
    }

    const CameraState& state() const { return page->controller().state(); }
    bool waitFor(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }
    QAbstractButton* control(const QString& name) { return page->findChild<QAbstractButton*>(name); }
    void click(const QString& name)
    {
        auto* button = control(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Lets the running recording gather media: its file in the camera's folder grows past its first
    // buffer, however long that takes on this machine.
    void letTheRecordingRun()
    {
        ASSERT_TRUE(waitFor(
            [this] {
                for (const auto& file : filesIn(cameraFolder.path())) {
                    if (file.endsWith(".mp4") && QFileInfo(file).size() > 32 * 1024) {
                        return true;
                    }
                }
                return false;
            },
            60000));
    }
    // Record, then pause once the control is back (from the third second).
    void recordSegment()
    {
        click("RecordButton");
        ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
        ASSERT_TRUE(waitFor([this] { return state().isRecordBtnEnabled; }));
        click("RecordButton");
        ASSERT_TRUE(
            waitFor([this] { return state().recordStatus == RecordStatus::pause && !state().isShowWaitingDialog; }));
    }
    std::optional<RecorderResult> result()
    {
        EXPECT_TRUE(waitFor([this] { return route->isCompleted(); }, 60000));
        const auto value = route->value();
        if (!value.isValid()) {
            return std::nullopt;
        }
        return value.value<RecorderResult>();
    }
    static QStringList filesIn(const QString& folder)
    {
        QStringList files;
        for (const auto& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            files.append(QDir(folder).filePath(name));
        }
        return files;
    }

    TempHome home;
    QTemporaryDir cameraFolder;
    std::shared_ptr<FakeBattery> battery;
    std::shared_ptr<CountingMediaProcessor> processor;
    RecorderPlatform platform;
    Navigator navigator;
    QPointer<Navigator> window;
    QPointer<CameraPreviewPage> page;
    std::shared_ptr<RouteCompletion> route;
    QStringList snackBars;
    QStringList finalLog;
};

} // namespace

TEST_F(RecordingScreenTest, ThreeSegmentsAreMergedIntoOneVideoAndEveryPieceKeptInTheGallery)
{
    Save2Gallery::setIsAutoSave(true);
    open();
    recordSegment();
    // The other camera paints another pattern, so the segments differ from their first picture on.
    click("SwitchCameraButton");
    ASSERT_TRUE(waitFor([this] {
        return state().isSwitchCameraBtnEnabled && state().isRecordBtnEnabled && state().isCameraInit
            && page->controller().cameraController() != nullptr
            && page->controller().cameraController()->isInitialized();
    }));
    click("RecordButton");
    ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
    ASSERT_TRUE(waitFor([this] { return state().isRecordBtnEnabled; }));
    click("RecordButton");
    ASSERT_TRUE(
        waitFor([this] { return state().recordStatus == RecordStatus::pause && !state().isShowWaitingDialog; }));
    click("RecordButton");
    ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
    letTheRecordingRun();
    // Done, as the done control runs it: the running recording becomes the last segment.
    auto ending = page->controller().endRecordExitPage();
    const auto video = result();

    ASSERT_TRUE(video.has_value());
    ASSERT_TRUE(video->isFile());
    const QString output = video->value();
    EXPECT_EQ(QFileInfo(output).path(), PathUtils::getResultDirectory());
    EXPECT_TRUE(QFileInfo(output).fileName().endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(streamsOf(output), QStringList({ "video:h264", "audio:aac" }));
    EXPECT_EQ(processor->runs, 1);

    // The gallery holds the three segments and the merged video; their lengths add up.
    const auto gallery = filesIn(PathUtils::getGalleryDirectory());
    ASSERT_EQ(gallery.size(), 4);
    double segmentsTotal = 0;
    for (const auto& file : gallery) {
        if (QFileInfo(file).fileName() != QFileInfo(output).fileName()) {
            segmentsTotal += durationOf(file);
        }
    }
    EXPECT_NEAR(durationOf(output), segmentsTotal, 0.5);
    EXPECT_TRUE(filesIn(PathUtils::getTempDirectory()).isEmpty());

    // The event log, entry by entry.
    ASSERT_EQ(finalLog.size(), 9) << finalLog.join('\n').toStdString();
    EXPECT_EQ(finalLog[0], "starRecord");
    EXPECT_EQ(finalLog[2], "switchCam-cam:CameraLensDirection.back");
    EXPECT_EQ(finalLog[3], "resume");
    EXPECT_EQ(finalLog[5], "resume");
    QStringList segments;
    QByteArray recordedPictures;
    for (int i : { 1, 4, 6 }) {
        const QString prefix = i == 6 ? "stop-pathExist:true-path:" : "pause-pathExist:true-path:";
        ASSERT_TRUE(finalLog[i].startsWith(prefix)) << finalLog[i].toStdString();
        const QString cameraFile = finalLog[i].mid(prefix.size());
        EXPECT_EQ(QFileInfo(cameraFile).path(), cameraFolder.path());
        EXPECT_FALSE(QFileInfo::exists(cameraFile));
        segments.append(QDir(PathUtils::getTempDirectory()).filePath(QFileInfo(cameraFile).fileName()));
        recordedPictures
            += picturesOf(QDir(PathUtils::getGalleryDirectory()).filePath(QFileInfo(cameraFile).fileName()));
    }
    // The list FFmpeg read names the segments in recording order, and the log shows that list.
    EXPECT_EQ(
        processor->givenList, "file '" + segments[0] + "'\nfile '" + segments[1] + "'\nfile '" + segments[2] + "'");
    EXPECT_EQ(finalLog[7], "path2File-list:[" + processor->givenList.split('\n').join(", ") + "]");
    const QString stamp = QFileInfo(output).completeBaseName();
    const QString list = QDir(PathUtils::getTempDirectory()).filePath(stamp + ".txt");
    EXPECT_EQ(finalLog[8], "merge-command:-f concat -safe 0 -y -i \"" + list + "\" -c copy \"" + output + "\"");
    // The merged video shows every picture of the segments, in recording order.
    EXPECT_TRUE(picturesOf(output) == recordedPictures);
}

TEST_F(RecordingScreenTest, OneUninterruptedRecordingIsMovedWithoutFFmpeg)
{
    open();
    recordSegment();
    const QString stored = state().videoList.value(0);
    ASSERT_FALSE(stored.isEmpty());
    click("DoneButton");
    const auto video = result();
    ASSERT_TRUE(video.has_value());
    EXPECT_TRUE(video->isFile());
    EXPECT_EQ(video->value(), QDir(PathUtils::getResultDirectory()).filePath(QFileInfo(stored).fileName()));
    EXPECT_EQ(streamsOf(video->value()), QStringList({ "video:h264", "audio:aac" }));
    EXPECT_EQ(processor->runs, 0);
    EXPECT_TRUE(filesIn(PathUtils::getGalleryDirectory()).isEmpty());
    EXPECT_TRUE(filesIn(PathUtils::getTempDirectory()).isEmpty());
}

TEST_F(RecordingScreenTest, SwitchingCamerasAndTheTorchAndTheCancelConfirmation)
{
    open();
    EXPECT_TRUE(control("SwitchCameraButton")->isVisible());
    EXPECT_FALSE(control("FlashButton")->isVisible());
    click("SwitchCameraButton");
    ASSERT_TRUE(waitFor(
        [this] { return state().isShowFlashBtn && state().isSwitchCameraBtnEnabled && state().isFlashBtnEnable; }));
    EXPECT_EQ(page->controller().cameraController()->description().lensDirection,
        vandrel::platform::CameraLensDirection::back);
    click("FlashButton");
    ASSERT_TRUE(waitFor([this] { return state().isFlashOn; }));
    click("FlashButton");
    ASSERT_TRUE(waitFor([this] { return !state().isFlashOn && state().isFlashBtnEnable; }));
    click("SwitchCameraButton");
    ASSERT_TRUE(waitFor([this] { return !state().isShowFlashBtn && state().isSwitchCameraBtnEnabled; }));
    EXPECT_EQ(state().logList,
        QStringList({ "switchCam-cam:CameraLensDirection.back", "switchCam-cam:CameraLensDirection.front" }));

    // The back action (Escape, the window's close button) is refused and asks instead; "No",
    // where the keyboard focus waits, returns to the screen unchanged.
    QApplication::setActiveWindow(&navigator);
    EXPECT_TRUE(navigator.handleBackAction());
    ASSERT_TRUE(waitFor([this] { return state().isShowCancelConfirm; }));
    ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == control("CancelRecordOptionNo"); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(state().isShowCancelConfirm);
    EXPECT_FALSE(route->isCompleted());
    recordSegment();
    click("CloseButton");
    click("CancelRecordOptionConfirm");
    EXPECT_FALSE(result().has_value());
    EXPECT_TRUE(filesIn(PathUtils::getTempDirectory()).isEmpty());
    EXPECT_TRUE(filesIn(PathUtils::getResultDirectory()).isEmpty());
}

// The screen switches pages under its messages (the opening's busy page, the recording view, the
// cancel confirmation): whatever shows, the message bar is the topmost thing at its place and its
// pixels are the bar's own. The note of kept parts stays until the user records or dismisses it.
TEST_F(RecordingScreenTest, MessagesShowAboveEveryPageAndTheNoteStaysUntilRecordingOrDismissed)
{
    // Parts an earlier screen kept: the opening names them while its busy page still shows.
    QTemporaryDir earlier;
    const QString part = QDir(earlier.path()).filePath("part.mp4");
    {
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier part");
    }
    const QString folder = UnsavedRecordings::keep({ part }, 1765800000000).folder;
    ASSERT_FALSE(folder.isEmpty());
    open();
    auto* bar = page->findChild<QWidget*>("recorder__snack_bar");
    auto* text = page->findChild<QLabel*>("recorder__snack_bar_message");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(text, nullptr);
    const QString note = Localized::string("recorder__unsaved_parts_kept_in") + folder;
    auto expectOnTop = [&](const char* where) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(bar->isVisible());
        // Left of the text, inside the bar's padding: nothing but the bar's own colour belongs there.
        const QPoint spot = bar->mapTo(page, QPoint(6, bar->height() / 2));
        QWidget* hit = page->childAt(spot);
        EXPECT_TRUE(hit == bar || bar->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "nothing");
        EXPECT_EQ(page->grab().toImage().pixelColor(spot).name(), QColor(0x32, 0x32, 0x32).name());
    };
    ASSERT_TRUE(waitFor([&] { return text->text() == note; }));
    expectOnTop("the recording view after the opening");

    page->controller().pressClose();
    ASSERT_TRUE(waitFor([this] { return state().isShowCancelConfirm; }));
    expectOnTop("the cancel confirmation");
    click("CancelRecordOptionNo");
    ASSERT_TRUE(waitFor([this] { return !state().isShowCancelConfirm; }));
    expectOnTop("the recording view again");

    // A passing message shows over the note, and the note comes back when it ends, by itself or
    // dismissed.
    emit page->controller().snackBar("Error: select a camera first.");
    EXPECT_EQ(text->text(), "Error: select a camera first.");
    expectOnTop("a passing message");
    ASSERT_TRUE(waitFor([&] { return text->text() == note; }));
    emit page->controller().snackBar("Error: select a camera first.");
    click("recorder__snack_bar_dismiss");
    EXPECT_EQ(text->text(), note);
    EXPECT_TRUE(bar->isVisible());
    click("recorder__snack_bar_dismiss");
    EXPECT_FALSE(bar->isVisible());

    // Shown again, the note goes once the user records.
    emit page->controller().snackBar(note, SnackBarDuration::untilDismissed);
    expectOnTop("the note shown again");
    click("RecordButton");
    ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(RecordingScreenTest, APausedApplicationPausesARunningRecording)
{
    open();
    click("RecordButton");
    ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
    letTheRecordingRun();
    vandrel::engine::AppLifecycle::instance().handleAppLifecycleStateChanged(
        vandrel::engine::AppLifecycleState::paused);
    ASSERT_TRUE(
        waitFor([this] { return state().recordStatus == RecordStatus::pause && state().videoList.size() == 1; }));
    EXPECT_TRUE(QFileInfo::exists(state().videoList.first()));

    vandrel::engine::AppLifecycle::instance().handleAppLifecycleStateChanged(
        vandrel::engine::AppLifecycleState::resumed);
    ASSERT_TRUE(waitFor([this] {
        return state().logList.contains("continue-record:isListNotEmpty-true") && state().isCameraInit
            && page->controller().cameraController()->isInitialized();
    }));
    EXPECT_EQ(state().recordStatus, RecordStatus::pause);
    EXPECT_EQ(state().videoList.size(), 1);
}

TEST_F(RecordingScreenTest, AFailedMergeKeepsTheSegmentsInResultAndReturnsTheLog)
{
    struct Case {
        const char* name;
        bool withoutFFmpeg;
        QString failure;
    };
    const QList<Case> cases {
        { "FFmpeg missing", true, QStringLiteral("fail-error:Missing FFmpeg component") },
        { "damaged segment", false, QStringLiteral("fail-error:Damaged segment: ") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withoutFFmpeg) {
            QTemporaryDir empty;
            useProcessor(std::make_shared<FFmpegMediaProcessorWindows>(
                locationUnder(empty.path(), QDir(empty.path()).filePath("missing.zip"))));
        } else {
            useProcessor(std::make_shared<FFmpegMediaProcessorWindows>(locationUnder(ffmpegRoot())));
        }
        snackBars.clear();
        open();
        recordSegment();
        if (!c.withoutFFmpeg) {
            QFile damaged(state().videoList.first());
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write("not a video any more");
        }
        click("RecordButton");
        ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
        letTheRecordingRun();
        auto ending = page->controller().endRecordExitPage();
        const auto outcome = result();

        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->kind(), RecorderResult::Kind::eventLog);
        const auto log = outcome->value().split('\n');
        EXPECT_TRUE(log.last().startsWith(c.failure)) << log.last().toStdString();
        QStringList kept;
        for (const auto& entry : log) {
            if (entry.startsWith("keep-segment-path:")) {
                kept.append(entry.mid(QStringLiteral("keep-segment-path:").size()));
            }
        }
        ASSERT_EQ(kept.size(), 2);
        // The segments lie together in a folder of "result", which the message names.
        const QString folder = QFileInfo(kept.first()).path();
        EXPECT_EQ(QFileInfo(folder).path(), PathUtils::getResultDirectory());
        EXPECT_TRUE(snackBars.contains("code: 619, Saving video failed, the recorded parts are kept in " + folder))
            << snackBars.join('\n').toStdString();
        // The screen closes right after its message; the page it closes to is told the same.
        EXPECT_EQ(outcome->failure(), "Saving video failed, the recorded parts are kept in " + folder);
        for (const auto& file : kept) {
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        }
        EXPECT_EQ(filesIn(folder), kept);
        // Nothing of the failed output is left beside them.
        EXPECT_TRUE(filesIn(PathUtils::getResultDirectory()).isEmpty());
        QDir(folder).removeRecursively();
    }
}

// Only Done and a confirmed cancel end a recording on purpose. Whatever else ends the screen, every
// recorded second is kept in files that play, and the next opening says where; a confirmed cancel
// leaves nothing.
TEST_F(RecordingScreenTest, AScreenThatGoesWithoutSavingKeepsEveryRecordedSecondForTheNextOpeningToName)
{
    struct Case {
        const char* name;
        std::function<void(int& recorded)> record;
        bool kept;
    };
    const QList<Case> cases {
        { "window closed while recording",
            [this](int& recorded) {
                openInWindow();
                click("RecordButton");
                recordAtLeast(2);
                recorded = recordedSeconds();
                delete window;
                // No event loop may be left once the window is gone: the files are kept by then.
                const auto files = keptFiles();
                ASSERT_EQ(files.size(), 1);
                EXPECT_TRUE(playsWithPicture(files.first()));
            },
            true },
        { "window closed while paused after several parts",
            [this](int& recorded) {
                openInWindow();
                recordSegment();
                recordSegment();
                recorded = recordedSeconds();
                delete window;
                EXPECT_EQ(keptFiles().size(), 2);
            },
            true },
        { "session expired on return",
            [this](int& recorded) {
                open();
                click("RecordButton");
                recordAtLeast(2);
                vandrel::engine::AppLifecycle::instance().handleAppLifecycleStateChanged(
                    vandrel::engine::AppLifecycleState::paused);
                ASSERT_TRUE(waitFor(
                    [this] { return state().recordStatus == RecordStatus::pause && state().videoList.size() == 1; }));
                vandrel::engine::AppLifecycle::instance().handleAppLifecycleStateChanged(
                    vandrel::engine::AppLifecycleState::resumed);
                ASSERT_TRUE(waitFor([this] {
                    return state().logList.contains("continue-record:isListNotEmpty-true") && state().isCameraInit
                        && page->controller().cameraController()->isInitialized();
                }));
                recorded = recordedSeconds();
                // Signing out replaces every page.
                navigator.clearAndShowRoute(new QWidget);
                ASSERT_TRUE(waitFor([this] { return page.isNull(); }));
            },
            true },
        { "window closed during Done's merge",
            [this](int& recorded) {
                auto held = std::make_shared<HeldMediaProcessor>(
                    std::make_shared<FFmpegMediaProcessorWindows>(locationUnder(ffmpegRoot())));
                useProcessor(held);
                openInWindow();
                recordSegment();
                click("RecordButton");
                recordAtLeast(5);
                recorded = recordedSeconds();
                auto ending = page->controller().endRecordExitPage();
                ASSERT_TRUE(waitFor([&] { return !held->held.isEmpty(); }));
                delete window;
                held->held.takeFirst()(true);
                // The merge finishes without its screen; the merged video is kept in place of the
                // parts.
                ASSERT_TRUE(waitFor(
                    [] {
                        const auto files = keptFiles();
                        return files.size() == 1 && QFileInfo(files.first()).fileName().startsWith("1");
                    },
                    60000))
                    << keptFiles().join(", ").toStdString();
                EXPECT_EQ(processor->runs, 1);
            },
            true },
        { "confirmed cancel",
            [this](int& recorded) {
                open();
                recordSegment();
                recorded = recordedSeconds();
                click("CloseButton");
                click("CancelRecordOptionConfirm");
                EXPECT_FALSE(result().has_value());
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useProcessor(std::make_shared<FFmpegMediaProcessorWindows>(locationUnder(ffmpegRoot())));
        int recorded = 0;
        c.record(recorded);
        if (c.kept) {
            EXPECT_GE(recorded, 2);
            expectKept(recorded);
        } else {
            EXPECT_TRUE(keptFolders().isEmpty());
        }
        expectNamedAtTheNextOpening();
        for (const auto& folder : keptFolders()) {
            QDir(folder).removeRecursively();
        }
    }
}

// A program killed while it recorded or saved leaves its parts in the working folder and the
// camera's, and a merge that never reported back; the next opening keeps every file that plays,
// drops a cut-off merge output (its parts are kept), and names where they are.
TEST_F(RecordingScreenTest, AnOpeningKeepsWhatAKilledProgramLeftAndNamesIt)
{
    QTemporaryDir clips;
    const QString clip = QDir(clips.path()).filePath("clip.mp4");
    makeClip(clip, 1);
    QFile clipFile(clip);
    ASSERT_TRUE(clipFile.open(QIODevice::ReadOnly));
    const QByteArray whole = clipFile.readAll();

    enum class Output { none, cutOff, finished };
    struct Case {
        const char* name;
        QStringList stored;
        QString running;
        Output merged;
        QStringList kept;
    };
    const QList<Case> cases {
        { "killed while recording", { "VID_1.mp4" }, "VID_2.mp4", Output::none, { "VID_1.mp4", "VID_2.mp4" } },
        { "killed during the merge", { "VID_1.mp4", "VID_2.mp4" }, {}, Output::cutOff, { "VID_1.mp4", "VID_2.mp4" } },
        { "killed before the merged video was handed over", { "VID_1.mp4", "VID_2.mp4" }, {}, Output::finished,
            { "1700000000000.mp4", "VID_1.mp4", "VID_2.mp4" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir temp(PathUtils::getTempDirectory());
        const QDir resultFolder(PathUtils::getResultDirectory());
        for (const auto& name : c.stored) {
            ASSERT_TRUE(QFile::copy(clip, temp.filePath(name)));
        }
        if (!c.running.isEmpty()) {
            ASSERT_TRUE(QFile::copy(clip, QDir(cameraFolder.path()).filePath(c.running)));
        }
        const QString output = resultFolder.filePath("1700000000000.mp4");
        if (c.merged != Output::none) {
            QFile list(temp.filePath("1700000000000.txt"));
            ASSERT_TRUE(list.open(QIODevice::WriteOnly));
            QFile merged(output);
            ASSERT_TRUE(merged.open(QIODevice::WriteOnly));
            merged.write(c.merged == Output::finished ? whole : whole.left(whole.size() / 2));
        }

        snackBars.clear();
        open();
        const auto folders = keptFolders();
        ASSERT_EQ(folders.size(), 1);
        QStringList names;
        for (const auto& file : filesIn(folders.first())) {
            EXPECT_TRUE(playsWithPicture(file)) << file.toStdString();
            names.append(QFileInfo(file).fileName());
        }
        EXPECT_EQ(names, c.kept);
        EXPECT_TRUE(snackBars.join('\n').contains(folders.first())) << snackBars.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        EXPECT_TRUE(filesIn(PathUtils::getTempDirectory()).isEmpty());
        EXPECT_TRUE(filesIn(cameraFolder.path()).isEmpty());

        awaitTask(page->controller().endRecordExitPage(true));
        ASSERT_TRUE(waitFor([this] { return route->isCompleted(); }));
        QDir(folders.first()).removeRecursively();
    }
}

// The camera writes the recording under way into a folder of the user's own under the documents
// folder, not into the system's temporary folder, which is emptied at boot and shared by every
// account. What a program that died while it recorded leaves there outlives an emptied temporary
// folder, and the next opening keeps it.
TEST_F(RecordingScreenTest, TheRecordingUnderWayIsTheUsersOwnAndOutlivesAnEmptiedTemporaryFolder)
{
    QTemporaryDir systemTemp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const QByteArray oldCamera = qgetenv("VANDREL_CAMERA");
    const auto restore = qScopeGuard([&] {
        qputenv("TMPDIR", oldTemp);
        qputenv("VANDREL_CAMERA", oldCamera);
    });
    qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
    qputenv("VANDREL_CAMERA", "synthetic");
    platform.camera = RecorderPlatform::standard().camera;

    open();
    click("RecordButton");
    ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }, 60000));
    QStringList running;
    QDirIterator found(home.path(), { "*.mp4" }, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        running.append(found.next());
    }
    ASSERT_EQ(running.size(), 1)
        << QDir(systemTemp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString();
    const QFileInfo folder(QFileInfo(running.first()).path());
    EXPECT_TRUE(folder.absoluteFilePath().startsWith(QDir(home.documents()).filePath("VandrelCapture") + '/'))
        << folder.absoluteFilePath().toStdString();
    EXPECT_EQ(folder.ownerId(), ::getuid());
    EXPECT_TRUE(QDir(systemTemp.path()).isEmpty());
    awaitTask(page->controller().endRecordExitPage(true));
    ASSERT_TRUE(waitFor([this] { return route->isCompleted(); }));

    // What a program killed in the middle of a recording leaves, then a restart of the machine.
    const QString left = QDir(folder.absoluteFilePath()).filePath("VID_20260101_120000_000_1.mp4");
    makeClip(left, 1);
    ASSERT_TRUE(QDir(systemTemp.path()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(systemTemp.path()));

    open();
    const auto kept = keptFiles();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(QFileInfo(kept.first()).fileName(), QFileInfo(left).fileName());
    EXPECT_TRUE(playsWithPicture(kept.first()));
    EXPECT_FALSE(QFileInfo::exists(left));
}
