// The pickers and the create page as widgets on a navigator: filters, check marks, the single
// close, the page's controls reaching its state, and a drag in the thumbnail strip.

#include "app/screens/create/create_select_page.h"
#include "app/screens/create/create_setting_page.h"
#include "app/screens/create/picker_filter.h"
#include "app/screens/create/thumbnail_strip.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/views/common/single_thumbnail_view.h"
#include "app/views/common/tap_area.h"
#include "app/views/desktop/filter_text_field.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/app/screens/create/create_fakes.h"
#include "tests/support/await_task.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::screens;
using namespace vandrel::test_support;
using vandrel::engine::Navigator;
using vandrel::services::VandrelWorkspace;
using vandrel::services::WorkflowLanguage;

namespace {

// Each expected row is an index into labels, listed in label order. An empty filter keeps all
// four. "glo" hits both "Global" and "GLOBAL TRAINING", whatever the case. "north" matches in the
// middle of "plant north".
TEST(PickerFilter, MatchesAnywhereIgnoringCaseInTheOriginalOrder)
{
    const QStringList labels = { "Global", "plant north", "GLOBAL TRAINING", "zh-cn" };
    struct Case {
        QString filter;
        QList<int> rows;
    };
    const std::vector<Case> cases = {
        { "", { 0, 1, 2, 3 } },
        { "glo", { 0, 2 } },
        { "GLO", { 0, 2 } },
        { "north", { 1 } },
        { "ZH-", { 3 } },
        { "nothing", {} },
    };
    // The filter text is streamed into the failure message, so a failing case names itself.
    for (const auto& c : cases) {
        EXPECT_EQ(filterPickerRows(labels, c.filter), c.rows) << c.filter.toStdString();
    }
}

// Each test gets a shown 960x540 navigator whose base route is a "home" label, so a routeCount of
// 1 means every page the test pushed is closed again.
class PagesTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The English texts, so that controls have their real sizes.
        vandrel::services::Localization::instance().initialize({ vandrel::services::AppConfig::supportedLocales(),
            { qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/assets/translations" },
            vandrel::services::AppLocale { QStringLiteral("en"), {} },
            vandrel::services::AppLocale { QStringLiteral("en"), {} }, QString() });
        navigator.resize(960, 540);
        navigator.pushRoute(new QLabel(QStringLiteral("home")));
        // Registers the navigator as the global root; TearDown clears it before the navigator
        // member is destroyed.
        Navigator::setRoot(&navigator);
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator, kHangMs));
    }
    void TearDown() override { Navigator::setRoot(nullptr); }
    void click(QWidget* widget)
    {
        // Views built in the last rebuild are shown and placed by events still queued.
        EXPECT_TRUE(QTest::qWaitFor([widget] { return widget->isVisible(); }, kHangMs));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The click goes to the window at the widget's centre, mapped into navigator coordinates,
        // so it passes normal hit-testing and lands on whatever widget is on top there.
        QTest::mouseClick(
            navigator.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&navigator, widget->rect().center()));
        // The short wait lets handlers queued by the click run before the test checks anything.
        QTest::qWait(1);
    }
    // Searches all of the navigator's descendants, pushed pages included, by object name; nullptr
    // when nothing matches.
    template <typename T> T* find(const QString& name) const { return navigator.findChild<T*>(name); }
    // The dialog's buttons come with the dialog, which opens from the event loop.
    QPushButton* waitForButton(const QString& name) const
    {
        QPushButton* button = nullptr;
        // The predicate keeps the last lookup, so a timeout fails the expectation and returns
        // nullptr.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (button = find<QPushButton>(name)) != nullptr; }, kHangMs))
            << name.toStdString();
        return button;
    }

    Navigator navigator;
};

TEST_F(PagesTest, APickerFiltersMarksByIdAndClosesOnceWithThePosition)
{
    const QList<WorkflowLanguage> languages
        = { { "en", QStringLiteral("English") }, { "de", QStringLiteral("Deutsch") }, { "xx-test", std::nullopt } };
    // The selected language carries a different name from the listed "de", so row 1 being checked
    // shows marks follow the id, not the object.
    auto* page = new CreateSelectLanguagePage(languages, WorkflowLanguage { "de", QStringLiteral("another object") });
    auto result = CreateSelectPage::open(navigator, page);
    // Opening pushes the picker over "home", giving two routes.
    ASSERT_EQ(navigator.routeCount(), 2);
    EXPECT_EQ(page->rowViews().size(), 3);
    EXPECT_TRUE(page->isChecked(1));
    EXPECT_FALSE(page->isChecked(0));

    // Typing two letters and taking the second back shows what the first alone shows.
    QTest::keyClicks(page->filterField()->lineEdit(), QStringLiteral("XX"));
    // "XX" finds only "xx-test" at row 2, ignoring case.
    EXPECT_EQ(page->shownRows(), QList<int> { 2 });
    QTest::keyClick(page->filterField()->lineEdit(), Qt::Key_Backspace);
    // Called directly with the text left after the backspace; the rows must match what "X" alone
    // gives.
    page->onFilterChanged(QStringLiteral("X"));
    EXPECT_EQ(page->shownRows(), QList<int> { 2 });
    page->onFilterChanged(QStringLiteral("nothing"));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("common__no_results_found"))->isVisible());
    // rowViews holds only the shown rows, which is why the list is fetched again after the clear
    // below.
    EXPECT_TRUE(page->rowViews().isEmpty());
    // The clear button empties the text and brings back all three rows in their order.
    click(page->filterField()->clearButton());
    EXPECT_EQ(page->filterField()->text(), QString());
    EXPECT_EQ(page->shownRows(), (QList<int> { 0, 1, 2 }));

    // A double tap and the back key during the close still close one route with the first answer.
    const auto rows = page->rowViews();
    // The first tap on row 2 settles the answer; the tap on row 0 and the Escape that follow
    // during the close are ignored, so the result is 2 and only one route is popped.
    click(rows[2]);
    click(rows[0]);
    QTest::keyClick(&navigator, Qt::Key_Escape);
    const auto chosen = awaitTask(std::move(result), "result");
    EXPECT_EQ(chosen, std::optional<int>(2));
    EXPECT_EQ(navigator.routeCount(), 1);
}

TEST_F(PagesTest, BackClosesAPickerWithNothing)
{
    // Covers the toolbar back button and Escape, each with a fresh picker on the same navigator;
    // the routeCount check after each pass shows the next starts from "home" alone.
    for (const bool byKey : { false, true }) {
        auto* page = new CreateSelectWorkspaceGroupPage({ { "g1", "Global", {} } }, std::nullopt);
        auto result = CreateSelectPage::open(navigator, page);
        if (byKey) {
            QTest::keyClick(&navigator, Qt::Key_Escape);
        } else {
            click(find<QToolButton>(QStringLiteral("create_select_workspace_group_page__back_button")));
        }
        EXPECT_EQ(awaitTask(std::move(result), "result"), std::nullopt);
        EXPECT_EQ(navigator.routeCount(), 1);
    }
}

TEST_F(PagesTest, TheWorkspacePickerLinesNamesUpBehindALockOrABlank)
{
    auto* page = new CreateSelectWorkspacePage(
        { { "w1", QStringLiteral("General"), false }, { "w2", QStringLiteral("Private"), true } }, std::nullopt);
    auto result = CreateSelectPage::open(navigator, page);
    QTest::qWait(1);
    const auto rows = page->rowViews();
    ASSERT_EQ(rows.size(), 2);
    // Both rows carry a lock label: empty for the public workspace, an icon for the private one,
    // with equal widths so the names line up.
    const auto* blank = rows[0]->findChild<QLabel*>(QStringLiteral("create_select_page__lock"));
    const auto* lock = rows[1]->findChild<QLabel*>(QStringLiteral("create_select_page__lock"));
    ASSERT_TRUE(blank && lock);
    EXPECT_TRUE(blank->pixmap().isNull());
    EXPECT_FALSE(lock->pixmap().isNull());
    EXPECT_EQ(blank->width(), lock->width());
    // With no current selection, no check label is built in the row.
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("create_select_page__check")), nullptr);
    // Popping closes the picker without a choice; awaiting the result lets its task finish before
    // the test ends.
    navigator.pop();
    awaitTask(std::move(result), "result");
}

TEST_F(PagesTest, ThePageDrivesItsStateThroughItsLabelledControls)
{
    QTemporaryDir dir;
    // fakes stays alive for the whole test, as the high-load callbacks in its services capture it.
    CreateFakes fakes;
    fakes.seed();
    QList<std::shared_ptr<vandrel::services::VideoEntity>> entries;
    for (int i = 0; i < 3; ++i) {
        entries.append(entityWithThumbnails(dir, QStringLiteral("v%1.mp4").arg(i), false));
    }
    auto opened = CreateSettingPage::open(navigator, entries, false, fakes.services());
    auto* page = find<CreateSettingPage>(QStringLiteral("create_setting_page"));
    ASSERT_NE(page, nullptr);
    auto* state = page->state();
    // The page loads its choices a few turns of the event loop after it shows.
    ASSERT_TRUE(QTest::qWaitFor([state] { return state->selectedWorkspace().has_value(); }, kHangMs));
    // Each listed control's object name must equal its accessible name.
    for (const char* label : { "create_setting_page__back_button", "create_setting_page__upload_button",
             "create_setting_page__gallery_button", "create_setting_page__workflow_name_input",
             "create_setting_page__workspace_group_selection", "create_setting_page__workspace_selection",
             "create_setting_page__language_selection", "create_setting_page__edit_button",
             "create_setting_page__remove_button" }) {
        auto* control = find<QWidget>(QString::fromLatin1(label));
        ASSERT_NE(control, nullptr) << label;
        EXPECT_EQ(control->accessibleName(), QString::fromLatin1(label));
    }
    // The workspace selection shows the seeded fallback "General".
    EXPECT_EQ(find<QWidget>(QStringLiteral("create_setting_page__workspace_selection"))
                  ->parentWidget()
                  ->findChild<QLabel*>(QStringLiteral("selection_view__value"))
                  ->text(),
        QStringLiteral("General"));

    auto* name = find<QLineEdit>(QStringLiteral("create_setting_page__workflow_name_input"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("First"));
    // Typing writes straight into the selected entity, here the first.
    EXPECT_EQ(state->videoEntities()[0]->workflowName(), QStringLiteral("First"));
    // Next selects the second entity. The field empties and its placeholder numbers the entry
    // one-based with two digits, hence "02".
    click(find<QToolButton>(QStringLiteral("create_setting_page__next_button")));
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Untitled Workflow 02"));

    // Dragging the first tile's handle behind the last one moves it to the end.
    auto* strip = find<ThumbnailStrip>(QStringLiteral("create_setting_page__thumbnail_strip"));
    // The wait lets the strip lay out its tiles before their geometry is read.
    QTest::qWait(1);
    auto tiles = strip->tiles();
    ASSERT_EQ(tiles.size(), 3);
    QWidget* handle = tiles[0]->dragHandle();
    const QPoint start = handle->rect().center();
    // The drop point is 10 px right of and below the last tile's top-right corner, converted into
    // the handle's coordinates, so it lies past the last tile.
    const QPoint end = handle->mapFromGlobal(tiles[2]->mapToGlobal(tiles[2]->rect().topRight() + QPoint(10, 10)));
    const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    // Events go straight to the handle, not through the window, so it keeps receiving moves far
    // outside its own rectangle.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(20, 0), Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    // The strip reports the drop from the event loop, once the release has been handled.
    ASSERT_TRUE(QTest::qWaitFor(
        [state] { return QFileInfo(state->videoEntities()[0]->file()).fileName() != QStringLiteral("v0.mp4"); },
        kHangMs));
    // "v0.mp4" is now last and keeps the name typed for it, so names travel with their entities.
    EXPECT_EQ(QFileInfo(state->videoEntities()[2]->file()).fileName(), QStringLiteral("v0.mp4"));
    EXPECT_EQ(state->videoEntities()[2]->workflowName(), QStringLiteral("First"));
    // The selected second entry is now first and stays selected.
    EXPECT_EQ(state->selectedIndex(), 0);

    // Escape is refused and asks to cancel; "no" keeps the page.
    QTest::keyClick(&navigator, Qt::Key_Escape);
    // QPointer turns null when the dialog deletes its button, which the wait below relies on.
    QPointer<QPushButton> no = waitForButton(QStringLiteral("page_dialog__no_button"));
    ASSERT_NE(no, nullptr);
    click(no);
    // The answer is in once the question has gone and the page takes presses again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return no == nullptr && !state->isBusy(); }, kHangMs));
    EXPECT_EQ(navigator.routeCount(), 2);
    // "No" keeps the page, and the first video file is still on disk.
    EXPECT_TRUE(QFile::exists(entries[0]->file()));

    // The back button asks the same question; "yes" closes the page and completes the opened task.
    click(find<QPushButton>(QStringLiteral("create_setting_page__back_button")));
    click(waitForButton(QStringLiteral("page_dialog__yes_button")));
    awaitTask(std::move(opened), "opened");
    EXPECT_EQ(navigator.routeCount(), 1);
    // The file survives the close because every entry was made with deleteVideo false.
    EXPECT_TRUE(QFile::exists(entries[0]->file()));
}

// An assistive tool changes the box through its toggle action, without a click; the upload must
// still ask for what the box shows.
TEST_F(PagesTest, TheAIToolkitBoxReachesTheStateHoweverItIsChanged)
{
    QTemporaryDir dir;
    CreateFakes fakes;
    fakes.seed();
    // "zh" is in the AI lists, so the AI toolkit becomes available and the box is shown.
    fakes.config->preferred = QStringLiteral("zh"); // in the AI lists
    QList<std::shared_ptr<vandrel::services::VideoEntity>> entries { entityWithThumbnails(dir, "v0.mp4", false) };
    auto opened = CreateSettingPage::open(navigator, entries, false, fakes.services());
    auto* page = find<CreateSettingPage>(QStringLiteral("create_setting_page"));
    ASSERT_NE(page, nullptr);
    auto* state = page->state();
    auto* box = find<QCheckBox>(QStringLiteral("create_setting_page__ai_summary_switch"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->isAIToolkitAvailable() && box->isVisible(); }, kHangMs));
    ASSERT_FALSE(box->isChecked());

    auto* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // The accessible toggle changes the box without any mouse event, and the state must still
    // follow it.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(state->isAIToolkitEnabled());
    // A real click afterwards turns both the box and the state off again, so each path sets the
    // state from what the box shows.
    click(box);
    EXPECT_FALSE(state->isAIToolkitEnabled());
    EXPECT_FALSE(box->isChecked());

    // The page is closed through back and "yes" so the opened task finishes before fakes and dir
    // go out of scope.
    click(find<QPushButton>(QStringLiteral("create_setting_page__back_button")));
    click(waitForButton(QStringLiteral("page_dialog__yes_button")));
    awaitTask(std::move(opened), "opened");
}

} // namespace
