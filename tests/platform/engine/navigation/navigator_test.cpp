// The navigator: typed results through push and pop, the back action (Escape) with refusing pages,
// the window's close button that is no back action, dialog routes and overlays addressed by tag.

#include "platform/engine/navigation/navigator.h"
#include "tests/support/await_task.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_bound.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using vandrel::test_support::awaitTask;

using vandrel::engine::Navigator;
using vandrel::engine::OverlayOptions;
using vandrel::engine::RouteKind;
using vandrel::engine::RouteOptions;

namespace {

// Each page is a label with no parent whose object name equals its text, so the focus checks can
// name widgets by objectName; the navigator that receives it through a push becomes its holder.
QWidget* page(const QString& name)
{
    auto* label = new QLabel(name);
    label->setObjectName(name);
    return label;
}

class NavigatorTest : public ::testing::Test {
protected:
    // Every test starts from a single "home" route in a shown, exposed window, because the
    // visibility checks and key clicks need a real on-screen window.
    void SetUp() override
    {
        navigator.resize(960, 540);
        navigator.pushRoute(page(QStringLiteral("home")));
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    }

    // What the focused widget (or the navigator) receives when the user presses Escape.
    void pressEscape()
    {
        // The key goes where a user's key would go, the focused widget, so it takes the same path
        // through overlays and pages; with no focus it goes to the navigator itself.
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &navigator;
        QTest::keyClick(target, Qt::Key_Escape);
    }
    // The window's close button; true when the window would close.
    bool pressCloseButton()
    {
        // A Qt event starts out accepted, so the result is false only if the navigator calls
        // ignore() on it.
        QCloseEvent event;
        QApplication::sendEvent(&navigator, &event);
        return event.isAccepted();
    }

    Navigator navigator;
};

TEST_F(NavigatorTest, PushedPageAnswersWithTheValueItsRouteEndedWith)
{
    // The end function closes the pushed route in one way, and expected is what the push<QString>
    // task then yields; pop(42) gives an int to a QString route and yields nullopt, not a
    // converted value.
    struct Case {
        const char* name;
        std::function<void(Navigator&, QWidget* pushed)> end;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "popped with a text", [](Navigator& n, QWidget*) { n.pop(QStringLiteral("chosen")); },
            QStringLiteral("chosen") },
        { "popped by its own page", [](Navigator& n, QWidget* p) { n.popRoute(p, QStringLiteral("mine")); },
            QStringLiteral("mine") },
        { "popped without a value", [](Navigator& n, QWidget*) { n.pop(); }, std::nullopt },
        { "popped with another type", [](Navigator& n, QWidget*) { n.pop(42); }, std::nullopt },
        { "replaced with a result",
            [](Navigator& n, QWidget*) { n.replaceRoute(page("next"), {}, QStringLiteral("moved on")); },
            QStringLiteral("moved on") },
        { "cleared away", [](Navigator& n, QWidget*) { n.clearAndShowRoute(page("login")); }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This resets to the single home route so the push below makes exactly two routes whatever
        // the previous case left.
        navigator.clearAndShowRoute(page("home"));
        auto* pushed = page("picker");
        auto task = navigator.push<QString>(pushed);
        ASSERT_EQ(navigator.currentPage(), pushed);
        ASSERT_EQ(navigator.routeCount(), 2);
        c.end(navigator, pushed);
        EXPECT_EQ(awaitTask(std::move(task), "the pushed page's result"), c.expected);
    }
}

// A coroutine's parameters live in its frame; a lambda's captures would not outlive the statement.
QCoro::Task<> pushAndNote(Navigator* navigator, const bool* popReturned, bool* resumedBeforePopReturned)
{
    co_await navigator->push<int>(page("picker"));
    *resumedBeforePopReturned = !*popReturned;
}

TEST_F(NavigatorTest, ResultArrivesFromTheEventLoopAfterThePopReturns)
{
    // The flag starts true so the EXPECT_FALSE below passes only if the coroutine really resumed
    // and wrote it.
    bool popReturned = false;
    bool resumedBeforePopReturned = true;
    auto awaiting = pushAndNote(&navigator, &popReturned, &resumedBeforePopReturned);
    // If pop resumed the awaiting coroutine inside this call, popReturned would still be false
    // there and the flag would stay true.
    navigator.pop(7);
    popReturned = true;
    awaitTask(std::move(awaiting), "awaiting");
    EXPECT_FALSE(resumedBeforePopReturned);
}

TEST_F(NavigatorTest, ClearAndShowLeavesThePageAloneAndEndsEveryOtherRoute)
{
    // Two pushes on top of home make three routes, and both of their tasks must end with nullopt
    // when the stack is cleared.
    auto first = navigator.push<bool>(page("a"));
    auto second = navigator.push<bool>(page("b"));
    auto* login = page("login");
    navigator.clearAndShowRoute(login);
    EXPECT_EQ(navigator.routeCount(), 1);
    EXPECT_EQ(navigator.currentPage(), login);
    EXPECT_FALSE(navigator.canPop());
    EXPECT_EQ(awaitTask(std::move(first), "first"), std::nullopt);
    EXPECT_EQ(awaitTask(std::move(second), "second"), std::nullopt);
    // The last page is never popped: the window would be empty.
    EXPECT_FALSE(navigator.pop(true));
    // The refused pop leaves the login page in place.
    EXPECT_EQ(navigator.currentPage(), login);
}

TEST_F(NavigatorTest, BackActionPopsOrRunsTheRefusingPagesHandler)
{
    struct Case {
        const char* name;
        bool refuses;
    };
    const Case cases[] = {
        { "ordinary page", false },
        { "refusing page", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigator.clearAndShowRoute(page("home"));
        int handled = 0;
        RouteOptions options;
        if (c.refuses) {
            options.onBackRefused = [&] { ++handled; };
        }
        auto* pushed = page("password");
        auto task = navigator.push<QString>(pushed, options);
        pressEscape();
        // One turn of the event loop, because results arrive from it after the call returns, as
        // the test above shows.
        QTest::qWait(1);
        if (c.refuses) {
            EXPECT_EQ(navigator.currentPage(), pushed);
            EXPECT_EQ(handled, 1);
        } else {
            // The ordinary page was popped back to home, and its task ends with no value because
            // the back action gives none.
            EXPECT_EQ(navigator.routeCount(), 1);
            EXPECT_EQ(awaitTask(std::move(task), "the pushed page's result"), std::nullopt);
        }
    }
}

// Closing the window ends the program, whatever it shows; nothing is popped on the way.
TEST_F(NavigatorTest, CloseButtonClosesTheWindowWhateverItShows)
{
    // show builds one state; routes is the count still there after the close, which proves nothing
    // was popped. The overlay case expects 1 because an overlay is not a route.
    const struct {
        const char* name;
        std::function<void(Navigator&, int& refused)> show;
        int routes;
    } cases[] = {
        { "a single page", [](Navigator&, int&) {}, 1 },
        { "a second page", [](Navigator& n, int&) { n.pushRoute(page("settings")); }, 2 },
        { "a page that refuses back",
            [](Navigator& n, int& refused) {
                RouteOptions options;
                options.onBackRefused = [&refused] { ++refused; };
                n.pushRoute(page("create"), options);
            },
            2 },
        { "a dialog",
            [](Navigator& n, int&) {
                RouteOptions dialog;
                dialog.kind = RouteKind::popup;
                n.pushRoute(page("alert"), dialog);
            },
            2 },
        { "the busy overlay", [](Navigator& n, int&) { n.showOverlay(QStringLiteral("busy"), new QLabel("working")); },
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This removes the overlay the last case may have left; for an absent tag dismissOverlay
        // only returns false, as checked further down.
        navigator.dismissOverlay(QStringLiteral("busy"));
        navigator.clearAndShowRoute(page("home"));
        int refused = 0;
        c.show(navigator, refused);
        EXPECT_TRUE(pressCloseButton());
        QTest::qWait(1);
        EXPECT_EQ(navigator.routeCount(), c.routes);
        EXPECT_EQ(refused, 0);
    }
}

TEST_F(NavigatorTest, PopupKeepsThePageBeneathInSightAndAnOpaqueRouteHidesIt)
{
    // Home is taken before any push so its visibility can be checked under each kind of route.
    auto* home = navigator.currentPage();
    RouteOptions popup;
    popup.kind = RouteKind::popup;
    auto* dialog = page("dialog");
    navigator.pushRoute(dialog, popup);
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(dialog->isVisible());

    RouteOptions fullscreen;
    fullscreen.kind = RouteKind::fullscreenDialog;
    auto* question = page("question");
    navigator.pushRoute(question, fullscreen);
    // The fullscreen dialog is opaque, so both the page and the popup under it are hidden.
    EXPECT_TRUE(navigator.isFullscreenDialog(question));
    EXPECT_FALSE(home->isVisible());
    EXPECT_FALSE(dialog->isVisible());

    // pushRoute gives no task, so the value passed here is never read; popping the opaque route
    // shows home and the popup again.
    navigator.pop(false);
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(NavigatorTest, OverlaysAreAddressedByTagAndOutliveRouteChanges)
{
    // The returned task ends when this overlay ends, whether it is replaced or dismissed.
    auto busy = navigator.showOverlay(QStringLiteral("busy"), new QLabel("working"));
    EXPECT_TRUE(navigator.overlayExists(QStringLiteral("busy")));
    EXPECT_FALSE(navigator.overlayExists(QStringLiteral("other")));

    navigator.clearAndShowRoute(page("login"));
    EXPECT_TRUE(navigator.overlayExists(QStringLiteral("busy")));

    // The same tag replaces the overlay; whoever awaited the first hears it ended.
    auto again = navigator.showOverlay(QStringLiteral("busy"), new QLabel("still working"));
    // This await finishes only because showing the same tag again ended the first overlay.
    awaitTask(std::move(busy), "busy");
    EXPECT_TRUE(navigator.overlayExists(QStringLiteral("busy")));

    EXPECT_TRUE(navigator.dismissOverlay(QStringLiteral("busy")));
    awaitTask(std::move(again), "again");
    EXPECT_FALSE(navigator.overlayExists(QStringLiteral("busy")));
    // A second dismiss finds no overlay with that tag and returns false.
    EXPECT_FALSE(navigator.dismissOverlay(QStringLiteral("busy")));
}

TEST_F(NavigatorTest, OverlaySwallowsTheBackActionAndKeysMeantForThePage)
{
    // A line edit as the page shows by its text whether keys reach the page.
    auto* field = new QLineEdit;
    navigator.pushRoute(field);
    field->setFocus();
    QTest::keyClicks(field, "ab");
    ASSERT_EQ(field->text(), QStringLiteral("ab"));

    navigator.showOverlay(QStringLiteral("busy"), new QLabel("working"));
    // With the overlay up, neither "cd" nor Escape reaches the field, and the overlay stays
    // because it is not back-dismissible.
    QTest::keyClicks(field, "cd");
    pressEscape();
    QTest::qWait(1);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(navigator.currentPage(), field);
    EXPECT_TRUE(navigator.overlayExists(QStringLiteral("busy")));

    // An overlay that the back action may remove goes first, before any page.
    navigator.dismissOverlay(QStringLiteral("busy"));
    OverlayOptions dismissible;
    dismissible.backDismisses = true;
    navigator.showOverlay(QStringLiteral("hint"), new QLabel("hint"), dismissible);
    // This is checked with no wait, so the back action removes this overlay before keyClick
    // returns.
    pressEscape();
    EXPECT_FALSE(navigator.overlayExists(QStringLiteral("hint")));
    EXPECT_EQ(navigator.currentPage(), field);
}

// Tab and Shift+Tab go round a dialog's controls and never onto the page beneath it, where the
// keys that follow would be swallowed.
TEST_F(NavigatorTest, TabGoesRoundADialogAndNeverOntoThePageBeneath)
{
    // This builds a holder with two buttons whose object names match their text, for example
    // "dialog first" and "dialog second".
    const auto buttons = [](const QString& name) {
        auto* holder = new QWidget;
        holder->setObjectName(name);
        auto* layout = new QVBoxLayout(holder);
        for (const char* which : { "first", "second" }) {
            auto* button = new QPushButton(name + QLatin1Char(' ') + QLatin1String(which));
            button->setObjectName(button->text());
            layout->addWidget(button);
        }
        return holder;
    };
    navigator.pushRoute(buttons(QStringLiteral("page")));
    RouteOptions popup;
    popup.kind = RouteKind::popup;
    navigator.pushRoute(buttons(QStringLiteral("dialog")), popup);
    // The window must be active before any widget can take focus; the wait is bounded by kHangMs.
    QApplication::setActiveWindow(&navigator);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, vandrel::test_support::kHangMs));
    // Focus starts on the top popup's first button, not on the page beneath it.
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("dialog first"));

    QStringList stops;
    // Trace from "dialog first": Tab goes to second, Tab wraps to first, Tab goes to second;
    // Backtab goes to first, Backtab wraps to second. No stop ever lands on a "page" button.
    for (const auto key : { Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab }) {
        QTest::keyClick(QApplication::focusWidget(), key);
        stops << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(
        stops, QStringList({ "dialog second", "dialog first", "dialog second", "dialog first", "dialog second" }));
}

TEST(NavigatorLifetime, RoutesAwaitedWhenTheNavigatorGoesAwayEndWithoutAResult)
{
    // The navigator lives on the heap so it can be destroyed while a push and an overlay are still
    // awaited.
    auto navigator = std::make_unique<Navigator>();
    navigator->pushRoute(page("home"));
    auto task = navigator->push<QString>(page("picker"));
    auto overlay = navigator->showOverlay(QStringLiteral("busy"), new QLabel("working"));
    // Destroying the navigator ends both tasks: the push yields nullopt and the overlay's task
    // simply completes.
    navigator.reset();
    EXPECT_EQ(awaitTask(std::move(task), "the pushed page's result"), std::nullopt);
    awaitTask(std::move(overlay), "overlay");
}

} // namespace
