// The create page's settings rows while the user types a workflow name.

#include "app/screens/create/create_setting_page.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/views/common/selection_view.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/app/screens/create/create_fakes.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::screens;
using namespace vandrel::test_support;
using vandrel::engine::Navigator;

namespace {

TEST(CreateSettingRows, TypingANameKeepsTheSettingsRowsTheirFocusAndTabOrder)
{
    // The page reads its texts through the localization singleton, so it is set up first with the
    // supported locales, the source tree's translation files and English for both locale
    // arguments.
    vandrel::services::Localization::instance().initialize({ vandrel::services::AppConfig::supportedLocales(),
        { qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/assets/translations" },
        vandrel::services::AppLocale { QStringLiteral("en"), {} },
        vandrel::services::AppLocale { QStringLiteral("en"), {} }, QString() });
    Navigator navigator;
    navigator.resize(960, 540);
    navigator.pushRoute(new QLabel(QStringLiteral("home")));
    // The navigator is a local, so the root is set back to null at the end; otherwise a later test
    // could reach a destroyed navigator through it.
    Navigator::setRoot(&navigator);
    navigator.show();
    // Focus and the tab chain checked below only take effect once the window is shown and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));

    QTemporaryDir dir;
    CreateFakes fakes;
    fakes.seed();
    auto opened = CreateSettingPage::open(
        navigator, { entityWithThumbnails(dir, QStringLiteral("v.mp4"), false) }, false, fakes.services());
    // Object names of the three settings rows; the order matters, because rows[0] is the group row
    // and rows[1] the workspace row further down.
    const QStringList labels = { "create_setting_page__workspace_group_selection",
        "create_setting_page__workspace_selection", "create_setting_page__language_selection" };
    // The rows show the loaded choices once the page has started.
    const auto valueOf = [&](const QString& label) {
        // The row is found by object name and its value label among its parent's children; an
        // absent row gives an empty string, so the wait below simply keeps polling.
        auto* row = navigator.findChild<QWidget*>(label);
        return row ? row->parentWidget()->findChild<QLabel*>(QStringLiteral("selection_view__value"))->text()
                   : QString();
    };
    // Waits up to 5000 ms for the workspace row to show the seeded choice, so the rows exist
    // before they are recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(labels[1]) == QStringLiteral("General"); }, 5000));
    // A QPointer turns null when its widget is deleted, which is how the test tells that a row was
    // destroyed and built again.
    std::vector<QPointer<QWidget>> rows;
    for (const auto& label : labels) {
        rows.emplace_back(navigator.findChild<QWidget*>(label));
        ASSERT_TRUE(rows.back()) << label.toStdString();
    }

    auto* name = navigator.findChild<QLineEdit*>(QStringLiteral("create_setting_page__workflow_name_input"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 5000));
    // Kept so the tab order after typing can be compared with the one before it.
    QWidget* afterName = name->nextInFocusChain();

    // Twelve characters give twelve separate key events, each a chance for the page to rebuild its
    // rows.
    QTest::keyClicks(name, QStringLiteral("Weekly check"));
    EXPECT_EQ(name->text(), QStringLiteral("Weekly check"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(rows[i]) << labels[int(i)].toStdString() << " was made again for a keystroke";
    }
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->nextInFocusChain(), afterName);

    // A changed choice still shows: only its row is made again.
    QPointer<QWidget> group = rows[0];
    QPointer<QWidget> workspace = rows[1];
    // Points the fake at another workspace, so reloading changes only the workspace row's value.
    fakes.workspaceGroups->preferredWorkspace = QStringLiteral("w2");
    navigator.findChild<CreateSettingPage*>(QStringLiteral("create_setting_page"))->state()->loadWorkspace();
    EXPECT_TRUE(QTest::qWaitFor([&] { return valueOf(labels[1]) != QStringLiteral("General"); }, 5000));
    EXPECT_TRUE(group);
    EXPECT_FALSE(workspace);

    // Replacing the routes closes the page, so the task returned by open can finish.
    navigator.clearAndShowRoute(new QLabel(QStringLiteral("end")));
    // The cleared route ends the page's task from the event loop.
    awaitTask(std::move(opened), "opened");
    Navigator::setRoot(nullptr);
}

} // namespace
