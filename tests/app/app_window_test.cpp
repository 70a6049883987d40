// Start-up in a real window on a real display: the host's window ends up titled, fixed at 960 x 540,
// centred and holding the application's root.

#include "app/app_main.h"
#include "app/services/config/app_config.h"
#include "app/services/locator/service_locator.h"
#include "platform/plugins/window_manager/host_window.h"
#include "platform/plugins/window_manager/qt_window_manager.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_window_manager.h"
#include "tests/support/temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;

namespace {

TEST(AppWindow, HostWindowIsTitledFixedAndCentred)
{
    test_support::TempHome home;
    // The process-wide locator is reset so that runMain registers its services into an empty
    // registry.
    services::ServiceLocator::instance().reset();

    QWidget host;
    host.setObjectName(platform::kHostWindowObjectName);
    // The host starts at (10, 10) and 1280 x 720, so the 960 x 540 size and the centring checked
    // below can only come from what runMain applied.
    host.setGeometry(10, 10, 1280, 720);
    auto* layout = new QVBoxLayout(&host);
    auto* rootView = new QWidget(&host);
    rootView->setObjectName(platform::kRootViewObjectName);
    layout->addWidget(rootView);

    app::MainEnvironment env;
    env.windowManager = std::make_shared<platform::QtWindowManager>();
    env.keepAwake = std::make_shared<test_support::FakeKeepAwake>();
    // The real flavor loader, not a test lambda, reads the configuration here.
    env.loadConfiguration = &app::loadFlavorConfiguration;
    env.translationRoots = { qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/assets/translations" };
    env.savedLocaleFile = QDir(home.path()).filePath("locale.json");

    ASSERT_EQ(awaitTask(app::runMain({}, env), "runMain"), app::MainOutcome::started);
    // Shown from the event loop once the window manager has applied the options.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isVisible(); }, 5000));
    // Waits until the window system has exposed the window, so that its frame and screen are real.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 5000));

    const auto flavor = services::AppConfig::shared()->flavorShowingName();
    EXPECT_EQ(host.windowTitle(), QStringLiteral("Vandrel Capture " VANDREL_VERSION " ") + flavor);
    EXPECT_EQ(host.size(), QSize(960, 540));
    EXPECT_EQ(host.minimumSize(), QSize(960, 540));
    EXPECT_EQ(host.maximumSize(), QSize(960, 540));
    const auto screenCentre = host.screen()->availableGeometry().center();
    // Allows up to 4 pixels in total, for rounding when the gap between window and screen sizes is
    // odd.
    EXPECT_LE((host.frameGeometry().center() - screenCentre).manhattanLength(), 4);
    // The application's root widget, named "vandrel_app", must have been placed inside the root
    // view.
    EXPECT_NE(rootView->findChild<QWidget*>("vandrel_app"), nullptr);
}

} // namespace
