// The recorder's entry page: it waits for a landscape display, opens the recording screen without
// a transition and closes with that screen's result; and the recorder's alerts.

#include "app/plugins/device_orientation/device_orientation_windows_platform.h"
#include "app/recorder/camera_page.h"
#include "app/recorder/camera_preview_page.h"
#include "app/recorder/dialog_utils.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/support/fakes/fake_clock.h"
#include "tests/support/fakes/recorder_fakes.h"
#include "tests/support/temp_home.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::recorder;
using namespace vandrel::test_support;
using vandrel::app_plugins::DeviceOrientation;
using vandrel::engine::Navigator;

namespace {

// Orientation source driven by the test: listeners live in a shared map keyed by id, and send
// calls each of them synchronously.
class ScriptedOrientation : public vandrel::app_plugins::DeviceOrientationWindowsPlatform {
public:
    vandrel::engine::EventSubscription onOrientationChanged(Listener listener) override
    {
        // Ids only grow, so ending one subscription can never erase a later listener.
        const int id = m_next++;
        (*m_listeners)[id] = std::move(listener);
        // A page may end its subscription after the test has replaced this fake.
        return vandrel::engine::EventSubscription([listeners = std::weak_ptr(m_listeners), id] {
            if (auto alive = listeners.lock()) {
                alive->erase(id);
            }
        });
    }
    void send(DeviceOrientation orientation)
    {
        // send delivers to a copy of the map because a listener may end its subscription while
        // being called, which would erase from the map being walked.
        const auto listeners = *m_listeners;
        for (const auto& [id, listener] : listeners) {
            listener(orientation);
        }
    }
    // Tests expect 0 once the page has launched or closed.
    int listeners() const { return int(m_listeners->size()); }

private:
    std::shared_ptr<std::map<int, Listener>> m_listeners = std::make_shared<std::map<int, Listener>>();
    int m_next = 0;
};

class CameraPageTest : public ::testing::Test {
protected:
    // ClosesWithTheRecordingScreensResult calls this again for each outcome, which replaces
    // orientation, page and route and pushes further routes on the same navigator.
    void SetUp() override
    {
        orientation = std::make_shared<ScriptedOrientation>();
        vandrel::app_plugins::DeviceOrientationWindowsPlatform::setInstance(orientation);
        // Fake camera writing into cameraFolder, fake battery and clock, and a free-space query
        // that always answers 100,000,000,000 bytes.
        RecorderPlatform::setCurrent(
            { std::make_shared<FakeCamera>(cameraFolder.path()), std::make_shared<FakeBattery>(),
                []() -> QCoro::Task<qint64> { co_return 100'000'000'000; }, std::make_shared<FakeClock>() });
        navigator.resize(960, 540);
        // A plain page under the camera page, so the navigator still shows a page once the camera
        // page is popped.
        navigator.pushRoute(new QWidget);
        navigator.show();
        page = new CameraPage;
        // The returned completion carries the value the camera page closes with.
        route = navigator.pushRoute(page);
    }
    // Restores the standard platform so later tests do not run on these fakes.
    void TearDown() override { RecorderPlatform::setCurrent(RecorderPlatform::standard()); }

    CameraPreviewPage* recordingScreen() const { return qobject_cast<CameraPreviewPage*>(navigator.currentPage()); }

    TempHome home;
    QTemporaryDir cameraFolder;
    std::shared_ptr<ScriptedOrientation> orientation;
    Navigator navigator;
    // QPointer becomes null when the page is deleted, which is what the back test waits for.
    QPointer<CameraPage> page;
    std::shared_ptr<vandrel::engine::RouteCompletion> route;
};

} // namespace

TEST_F(CameraPageTest, TheHintStaysUntilTheDisplayIsLandscape)
{
    EXPECT_EQ(page->findChild<QAbstractButton*>("recorder__back")->text(), QStringLiteral("Back"));
    EXPECT_EQ(page->findChild<QLabel*>("recorder__40_minutes_limit")->text(), QStringLiteral("40 minutes limit."));
    orientation->send(DeviceOrientation::portraitUp);
    orientation->send(DeviceOrientation::unknown);
    // Deliveries are synchronous; anything they queued runs here.
    QCoreApplication::processEvents();
    // Neither portrait nor unknown launches the page.
    EXPECT_FALSE(page->isLaunched());
    EXPECT_EQ(navigator.currentPage(), page);

    orientation->send(DeviceOrientation::landscapeLeft);
    // The launch flag is set during the synchronous delivery, while the recording screen appears
    // only later.
    EXPECT_TRUE(page->isLaunched());
    ASSERT_TRUE(QTest::qWaitFor([this] { return recordingScreen() != nullptr; }, 20000));
    // Launching ends the page's orientation subscription.
    EXPECT_EQ(orientation->listeners(), 0);
    // A second landscape event opens nothing more.
    const int routes = navigator.routeCount();
    orientation->send(DeviceOrientation::landscapeRight);
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.routeCount(), routes);
}

TEST_F(CameraPageTest, BackBeforeLandscapeClosesWithNothing)
{
    QTest::mouseClick(page->findChild<QAbstractButton*>("recorder__back"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return route->isCompleted(); }, 20000));
    // Back closes the route with an invalid QVariant, meaning no result.
    EXPECT_FALSE(route->value().isValid());
    ASSERT_TRUE(QTest::qWaitFor([this] { return page.isNull(); }, 20000));
    // The deleted page has given up its subscription.
    EXPECT_EQ(orientation->listeners(), 0);
}

TEST_F(CameraPageTest, ClosesWithTheRecordingScreensResult)
{
    // Three outcomes in turn: a saved file, an event log, and none at all.
    const QList<std::optional<RecorderResult>> outcomes {
        RecorderResult::file(QStringLiteral("/videos/1765700000000.mp4")),
        RecorderResult::eventLog(QStringLiteral("starRecord\nfail-error:")),
        std::nullopt,
    };
    for (const auto& outcome : outcomes) {
        SetUp();
        orientation->send(DeviceOrientation::landscapeRight);
        ASSERT_TRUE(QTest::qWaitFor([this] { return recordingScreen() != nullptr; }, 20000));
        // The test emits the controller's finished signal itself to end the recording screen with
        // each outcome.
        emit recordingScreen()->controller().finished(outcome);
        ASSERT_TRUE(QTest::qWaitFor([this] { return route->isCompleted(); }, 20000));
        if (outcome) {
            // The route value is the RecorderResult that was emitted, compared by value.
            EXPECT_EQ(route->value().value<RecorderResult>(), *outcome);
        } else {
            // No outcome closes the route like Back, without a value.
            EXPECT_FALSE(route->value().isValid());
        }
        // Both the camera page and the recording screen have left the top of the navigator.
        EXPECT_EQ(qobject_cast<CameraPage*>(navigator.currentPage()), nullptr);
        EXPECT_EQ(recordingScreen(), nullptr);
    }
}

TEST(RecorderDialogTest, OkSavesCancelDiscardsAndTheBackActionIsRefused)
{
    Navigator navigator;
    navigator.resize(960, 540);
    navigator.pushRoute(new QWidget);
    navigator.show();
    for (const auto& [button, answer] :
        { std::pair { "recorder__ok", true }, std::pair { "recorder__cancel", false } }) {
        std::optional<bool> answered;
        auto run = [&]() -> QCoro::Task<void> {
            answered = co_await DialogUtils::showLowBatteryAlertDialog(navigator.currentPage());
        };
        // A QCoro task starts at once and suspends on the dialog; running holds it while the test
        // clicks.
        auto running = run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.findChild<QAbstractButton*>(button) != nullptr; }, 20000));
        EXPECT_EQ(navigator.findChild<QLabel*>("recorder__alert_title")->text(), QStringLiteral("Low battery"));
        // handleBackAction returns true, yet answered stays empty afterwards: the dialog takes the
        // back action without closing.
        EXPECT_TRUE(navigator.handleBackAction());
        QCoreApplication::processEvents();
        EXPECT_FALSE(answered.has_value());
        QTest::mouseClick(navigator.findChild<QAbstractButton*>(button), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 20000));
        EXPECT_EQ(*answered, answer);
        // The next dialog is looked up by its buttons: this one must be gone first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.findChild<QAbstractButton*>(button) == nullptr; }, 10000));
    }
}
