// The busy overlay, the error alert, the message dialog and the page dialog, driven through the
// navigator that shows them, with real clicks and keys.

#include "app/timeline_editor/message_dialog.h"
#include "app/views/common/app_message_action.h"
#include "app/views/common/error_dialog.h"
#include "app/views/common/message_dialog.h"
#include "app/views/common/page_dialog.h"
#include "app/views/common/progress_dialog.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/support/await_task.h"
#include "tests/support/wait_bound.h"

#include <QAccessible>
#include <QApplication>
#include <QCoroTask>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;
using vandrel::test_support::kHangMs;

using namespace vandrel::screens;
using vandrel::engine::Navigator;
using vandrel::services::AppError;

namespace {

class DialogTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The 960 x 540 size is the room the error dialog's 400-character case is measured
        // against, so changing it can change which messages scroll.
        navigator.resize(960, 540);
        home = new QPushButton(QStringLiteral("Home action"));
        home->setObjectName(QStringLiteral("home_page__action_button"));
        // homeClicks counts only presses that reach the page button; the busy-overlay test uses it
        // to prove that clicks and keys under the overlay never arrive.
        QObject::connect(home, &QPushButton::clicked, [this] { ++homeClicks; });
        // The home button is the only route, so routeCount() is 1 with no dialog; the dialog tests
        // expect 2 while one is open and 1 again after it closes.
        navigator.pushRoute(home);
        Navigator::setRoot(&navigator);
        navigator.show();
        // Clicks go through windowHandle(), which needs a mapped, exposed window, so every test
        // depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    }
    // The navigator member is destroyed with the fixture, so the root is cleared first and no
    // later test can reach a dead navigator.
    void TearDown() override { Navigator::setRoot(nullptr); }

    // Searches every descendant of the navigator by objectName, overlays and dialog routes
    // included; it returns null when no match exists, and T defaults to QPushButton.
    template <typename T = QPushButton> T* find(const QString& name) { return navigator.findChild<T*>(name); }
    // A click as the window system delivers it: at a point of the window, reaching whatever
    // widget lies on top there.
    void clickAt(QPoint windowPosition)
    {
        QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, windowPosition);
        // The one-millisecond wait lets queued events and resumed coroutines run before the caller
        // checks anything.
        QTest::qWait(1);
    }
    // The widget's centre is mapped into window coordinates and clicked there, so a widget lying
    // over it takes the click; that is how the overlay test shows the page is blocked.
    void click(QWidget* widget) { clickAt(widget->mapTo(&navigator, widget->rect().center())); }
    void pressEscape()
    {
        // Escape goes to the focused widget when there is one and to the navigator otherwise, so
        // it reaches whatever handles keys at that moment.
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &navigator;
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::qWait(1);
    }
    // A click at the window's top-left corner, away from any dialog box.
    void clickOutside() { clickAt(QPoint(5, 5)); }
    // A key on the focused control of the active window, where a keyboard user's keys go.
    void pressKey(Qt::Key key)
    {
        QApplication::setActiveWindow(&navigator);
        // Activation and focus arrive as events, so the helper waits for a focus widget before
        // sending the key.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, kHangMs));
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    // Every control Tab stops on, once round from the focused one.
    QList<QWidget*> tabStops()
    {
        QApplication::setActiveWindow(&navigator);
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot appear in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, kHangMs));
        QList<QWidget*> stops { QApplication::focusWidget() };
        // Tab is pressed at most 20 times and stops when focus returns to a widget already listed:
        // with focus on A, Tab to B, then Tab back to A gives {A, B}. The bound ends a chain that
        // never repeats.
        for (int press = 0; press < 20; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (stops.contains(QApplication::focusWidget())) {
                break;
            }
            stops << QApplication::focusWidget();
        }
        return stops;
    }
    // The button focused, then pressed by a key, as a keyboard user presses it.
    void pressByKey(QWidget* button, Qt::Key key)
    {
        QApplication::setActiveWindow(&navigator);
        // TabFocusReason gives the button focus as if it had been reached by Tab, then the helper
        // waits until focus has actually landed before the key is sent.
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->hasFocus(); }, kHangMs));
        QTest::keyClick(button, key);
    }

    Navigator navigator;
    QPushButton* home = nullptr;
    int homeClicks = 0;
};

TEST_F(DialogTest, BusyOverlayBlocksClicksOnThePageUntilDismissed)
{
    click(home);
    // The baseline click must reach the page; otherwise the later count of 1 would prove nothing
    // about blocking.
    ASSERT_EQ(homeClicks, 1);

    // The returned task finishes only after dismiss(), so it is kept and awaited at the end.
    auto shown = ProgressDialog::show(QStringLiteral("Signing out..."));
    ASSERT_TRUE(navigator.overlayExists(ProgressDialog::kTag));
    EXPECT_EQ(find<QLabel>(QStringLiteral("progress_dialog__message"))->text(), QStringLiteral("Signing out..."));
    EXPECT_EQ(find<QWidget>(QStringLiteral("progress_dialog__box"))->size(), QSize(250, 150));
    // Both a mouse click and Space on the page button must leave the count at 1 while the overlay
    // is up.
    click(home);
    EXPECT_EQ(homeClicks, 1);
    QTest::keyClick(home, Qt::Key_Space);
    EXPECT_EQ(homeClicks, 1);

    // It belongs to no page: the pages change beneath it and it stays.
    auto* login = new QLabel(QStringLiteral("login"));
    // clearAndShowRoute replaces the whole page stack, yet the overlay survives it.
    navigator.clearAndShowRoute(login);
    EXPECT_TRUE(navigator.overlayExists(ProgressDialog::kTag));

    ProgressDialog::dismiss();
    // Awaiting after dismiss() checks that the show task actually completes rather than hangs.
    awaitTask(std::move(shown), "shown");
    EXPECT_FALSE(navigator.overlayExists(ProgressDialog::kTag));
}

TEST_F(DialogTest, ErrorDialogShowsTheCodeAndRunsItsCallbackAfterClosing)
{
    struct Case {
        const char* name;
        bool withCallback;
        QString message;
    };
    const Case cases[] = {
        { "without a callback", false, QStringLiteral("The password could not be reset.") },
        { "with a callback", true, QStringLiteral("Your session has expired. Please sign in again.") },
        { "with a long message", true, QStringLiteral("A line of a long message.\n").repeated(80) },
        // Room for it in a 960 x 540 window: laid out at the width it was measured for, it does not
        // scroll its last sentence out of sight.
        { "with a paragraph of 400 characters", false,
            QStringLiteral("The upload could not be finished because the service did not answer. ").repeated(5)
                + QStringLiteral("Your video is kept in the queue. Please try again later.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // -1 marks "never called", so a missing call cannot pass as a route count.
        int routesWhenCalled = -1;
        std::function<void()> onConfirm;
        if (c.withCallback) {
            onConfirm = [&] {
                ++calls;
                // The route count is recorded inside the callback; the expected 1 means the dialog
                // has already closed when the callback runs.
                routesWhenCalled = navigator.routeCount();
            };
        }
        auto shown = ErrorDialog(home, AppError { 206, c.message }, QStringLiteral("OK"), onConfirm).show();
        // The error dialog is pushed as a second route above home.
        ASSERT_EQ(navigator.routeCount(), 2);
        EXPECT_EQ(find<QLabel>(QStringLiteral("error_dialog__title"))->text(), QStringLiteral("Error 206"));
        EXPECT_EQ(find<QLabel>(QStringLiteral("error_dialog__message"))->text(), c.message);
        auto* scroll = navigator.findChild<QScrollArea*>();
        // The wait lets layout finish, because the scroll bar's range is set only after the label
        // is laid out.
        QTest::qWait(1);
        // 80 lines of 26 characters make 2080 characters, which must scroll; the paragraph, 5 × 69
        // + 56 = 401 characters, must fit. The 1000 boundary splits the cases.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.message.size() > 1000);

        // Only the button closes it.
        pressEscape();
        // Neither Escape nor a click outside the box may close it; both leave two routes.
        clickOutside();
        ASSERT_EQ(navigator.routeCount(), 2);

        click(find(QStringLiteral("error_dialog__ok_button")));
        awaitTask(std::move(shown), "shown");
        EXPECT_EQ(navigator.routeCount(), 1);
        EXPECT_EQ(calls, c.withCallback ? 1 : 0);
        if (c.withCallback) {
            EXPECT_EQ(routesWhenCalled, 1);
        }
    }
}

TEST_F(DialogTest, MessageDialogAnswersByItsButtonsOnly)
{
    struct Case {
        const char* name;
        std::optional<QString> cancelTitle;
        QString confirmTitle;
        QStringList expectedButtons;
        QString pressed;
        bool expectedAnswer;
        bool expectedCallback;
        // A click, or the key that presses the focused button.
        Qt::Key key = Qt::Key_unknown;
    };
    const Case cases[] = {
        { "confirm alone", std::nullopt, QStringLiteral("OK"), { "message_dialog__ok_button" },
            "message_dialog__ok_button", true, true },
        { "confirm with its own title", std::nullopt, QStringLiteral("Update"), { "message_dialog__ok_button" },
            "message_dialog__ok_button", true, true },
        { "cancel of two", QStringLiteral("Cancel"), QStringLiteral("OK"),
            { "message_dialog__cancel_button", "message_dialog__ok_button" }, "message_dialog__cancel_button", false,
            false },
        { "confirm of two, caption with an ampersand", QStringLiteral("Cancel"), QStringLiteral("Check & retry"),
            { "message_dialog__cancel_button", "message_dialog__ok_button" }, "message_dialog__ok_button", true, true },
        { "confirm alone by Return", std::nullopt, QStringLiteral("OK"), { "message_dialog__ok_button" },
            "message_dialog__ok_button", true, true, Qt::Key_Return },
        { "cancel of two by Return", QStringLiteral("Cancel"), QStringLiteral("OK"),
            { "message_dialog__cancel_button", "message_dialog__ok_button" }, "message_dialog__cancel_button", false,
            false, Qt::Key_Return },
        { "confirm of two by Enter", QStringLiteral("Cancel"), QStringLiteral("OK"),
            { "message_dialog__cancel_button", "message_dialog__ok_button" }, "message_dialog__ok_button", true, true,
            Qt::Key_Enter },
        { "cancel of two by Space", QStringLiteral("Cancel"), QStringLiteral("OK"),
            { "message_dialog__cancel_button", "message_dialog__ok_button" }, "message_dialog__cancel_button", false,
            false, Qt::Key_Space },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        bool openWhenCalled = false;
        auto answer = MessageDialog::show(home, QStringLiteral("The service cannot be reached."),
            QStringLiteral("Notice"), c.cancelTitle, c.confirmTitle, [&] {
                ++calls;
                // Unlike the error dialog, this callback must run while the dialog is still open,
                // with two routes.
                openWhenCalled = navigator.routeCount() == 2;
            });
        ASSERT_EQ(navigator.routeCount(), 2);
        EXPECT_EQ(find<QLabel>(QStringLiteral("message_dialog__title"))->text(), QStringLiteral("Notice"));
        // The buttons from left to right.
        auto buttons = navigator.findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^message_dialog__")));
        // Buttons are sorted by global x, so the names list reads left to right.
        std::sort(buttons.begin(), buttons.end(),
            [](auto* a, auto* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
        QStringList names;
        for (auto* button : buttons) {
            names.append(button->objectName());
        }
        EXPECT_EQ(names, c.expectedButtons);
        auto* confirm = find(QStringLiteral("message_dialog__ok_button"));
        // Shown as written: no character of the caption turns into a keyboard mnemonic.
        EXPECT_EQ(QString(confirm->text()).replace(QStringLiteral("&&"), QStringLiteral("&")), c.confirmTitle);
        EXPECT_TRUE(QKeySequence::mnemonic(confirm->text()).isEmpty());
        // The confirm button is bold, and a cancel button, when present, is not.
        EXPECT_TRUE(confirm->font().bold());
        if (c.cancelTitle) {
            EXPECT_FALSE(find(QStringLiteral("message_dialog__cancel_button"))->font().bold());
        }

        // Escape and an outside click must neither close the dialog nor run the callback.
        pressEscape();
        clickOutside();
        ASSERT_EQ(navigator.routeCount(), 2);
        EXPECT_EQ(calls, 0);

        if (c.key == Qt::Key_unknown) {
            click(find(c.pressed));
        } else {
            pressByKey(find(c.pressed), c.key);
        }
        // The answer is true for the confirm button and false for cancel, whether pressed by
        // click, Return, Enter or Space.
        EXPECT_EQ(awaitTask(std::move(answer), "answer"), c.expectedAnswer);
        EXPECT_EQ(navigator.routeCount(), 1);
        EXPECT_EQ(calls, c.expectedCallback ? 1 : 0);
        if (c.expectedCallback) {
            EXPECT_TRUE(openWhenCalled);
        }
    }
}

TEST(AppMessageActionOrder, RowPutsCancelFirstAndColumnPutsItLast)
{
    using Style = AppMessageActionStyle;
    struct Case {
        QList<Style> given;
        QList<Style> expected;
    };
    // In these cases, a list of two puts cancel first and destructive after normal, while the list
    // of three puts normal, destructive, then cancel last.
    const Case cases[] = {
        { { Style::normal, Style::cancel }, { Style::cancel, Style::normal } },
        { { Style::destructive, Style::cancel }, { Style::cancel, Style::destructive } },
        { { Style::destructive, Style::normal }, { Style::normal, Style::destructive } },
        { { Style::cancel, Style::destructive, Style::normal }, { Style::normal, Style::destructive, Style::cancel } },
    };
    for (const auto& c : cases) {
        QList<AppMessageAction> actions;
        for (auto style : c.given) {
            // Only the style varies; the other fields are left empty or false, so the order comes
            // from style alone.
            actions.append({ style, QString(), {}, false });
        }
        QList<Style> sorted;
        for (const auto& action : AppMessageAction::sorted(actions)) {
            sorted.append(action.style);
        }
        EXPECT_EQ(sorted, c.expected);
    }
}

TEST_F(DialogTest, PageDialogAnswersYesOnlyForItsYesButton)
{
    struct Case {
        const char* name;
        std::function<void(DialogTest&, PageDialog&)> act;
        bool expected;
    };
    const Case cases[] = {
        { "yes button", [](DialogTest& t, PageDialog& d) { t.click(d.yesButton()); }, true },
        { "no button", [](DialogTest& t, PageDialog& d) { t.click(d.noButton()); }, false },
        { "Return on the yes button", [](DialogTest& t, PageDialog& d) { t.pressByKey(d.yesButton(), Qt::Key_Return); },
            true },
        { "Return on the no button", [](DialogTest& t, PageDialog& d) { t.pressByKey(d.noButton(), Qt::Key_Return); },
            false },
        { "Escape", [](DialogTest& t, PageDialog&) { t.pressEscape(); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new PageDialog(home, new QLabel(QStringLiteral("Cancel this upload?")), nullptr,
            QStringLiteral("Yes"), QStringLiteral("No"));
        // show() yields an optional answer, which stays open until one of the case's actions
        // settles it.
        auto answer = dialog->show();
        // The page dialog replaces home as the current page instead of overlaying it, so home is
        // hidden.
        ASSERT_EQ(navigator.currentPage(), dialog);
        EXPECT_TRUE(navigator.isFullscreenDialog(dialog));
        EXPECT_FALSE(home->isVisible());
        EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("page_dialog__content")), nullptr);
        c.act(*this, *dialog);
        // Escape answers false, not an empty optional, just as the No button does.
        EXPECT_EQ(awaitTask(std::move(answer), "answer"), std::optional<bool>(c.expected));
        // Once answered, the navigator returns to the home page.
        EXPECT_EQ(navigator.currentPage(), home);
    }
}

// A message taller than its dialog's room is read by keyboard: Tab reaches the text, and the arrows,
// Page Up/Down and Home/End scroll it. A message in sight adds no stop, since there is nothing to reach.
TEST_F(DialogTest, LongDialogTextIsReachedByTabAndScrolledByKeys)
{
    using Show = std::function<QCoro::Task<bool>(QWidget * context, QString message)>;
    // The error dialog's task has a different result type, so it is awaited and true is returned
    // to fit the shared Task<bool> signature.
    const Show errorDialog = [](QWidget* context, QString message) -> QCoro::Task<bool> {
        const ErrorDialog dialog(context, AppError { 206, message }, QStringLiteral("OK"));
        co_await dialog.show();
        co_return true;
    };
    const Show messageDialog = [](QWidget* context, QString message) {
        return MessageDialog::show(context, message, QStringLiteral("Notice"), QStringLiteral("Cancel"));
    };
    const Show editorDialog = [](QWidget* context, QString message) {
        // The timeline editor's dialog reuses the message_dialog__ok_button name, so the same
        // button lookup serves both.
        return vandrel::timeline_editor::MessageDialog::show(QStringLiteral("OK"), context, message);
    };
    struct Case {
        const char* name;
        Show show;
        QString okButton;
    };
    const Case dialogs[] = {
        { "error dialog", errorDialog, QStringLiteral("error_dialog__ok_button") },
        { "message dialog", messageDialog, QStringLiteral("message_dialog__ok_button") },
        { "timeline editor's message dialog", editorDialog, QStringLiteral("message_dialog__ok_button") },
    };
    QStringList lines;
    // Sixty numbered lines are far taller than any of these dialogs' room in a 960 x 540 window.
    for (int line = 1; line <= 60; ++line) {
        lines << QStringLiteral("Line %1 of the message.").arg(line);
    }
    const QString longMessage = lines.join(QLatin1Char('\n'));
    for (const auto& dialog : dialogs) {
        for (const bool longText : { true, false }) {
            SCOPED_TRACE(std::string(dialog.name) + (longText ? ", long text" : ", short text"));
            auto answer = dialog.show(home, longText ? longMessage : QStringLiteral("The service cannot be reached."));
            auto* area = navigator.findChild<QScrollArea*>();
            ASSERT_NE(area, nullptr);
            auto* bar = area->verticalScrollBar();
            // Tab stops are collected before any focus is moved, starting from the dialog's
            // initial focus.
            const auto stops = tabStops();
            if (!longText) {
                EXPECT_EQ(bar->maximum(), 0);
                // Short text has no scroll range, so the scroll area must not be a Tab stop.
                EXPECT_FALSE(stops.contains(area));
            } else {
                ASSERT_GT(bar->maximum(), 0);
                ASSERT_TRUE(stops.contains(area));
                // Named, so that a screen reader says what the stop is.
                EXPECT_FALSE(QAccessible::queryAccessibleInterface(area)->text(QAccessible::Name).isEmpty());
                // Focus is moved onto the text so the keys scroll it; the bar must start at the
                // top.
                area->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(bar->value(), 0);
                struct Step {
                    Qt::Key key;
                    std::function<bool(int before, int after)> moved;
                };
                // The order matters: PageDown and Down leave the top, so Up can move back; End
                // reaches the maximum, so PageUp can fall below it; Home then returns to 0.
                const Step steps[] = {
                    { Qt::Key_PageDown, [](int before, int after) { return after > before; } },
                    { Qt::Key_Down, [](int before, int after) { return after > before; } },
                    { Qt::Key_Up, [](int before, int after) { return after < before; } },
                    { Qt::Key_End, [bar](int, int after) { return after == bar->maximum(); } },
                    { Qt::Key_PageUp, [bar](int, int after) { return after < bar->maximum(); } },
                    { Qt::Key_Home, [](int, int after) { return after == 0; } },
                };
                for (const auto& step : steps) {
                    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
                    const int before = bar->value();
                    pressKey(step.key);
                    // On failure, the before and after values are printed.
                    EXPECT_TRUE(step.moved(before, bar->value())) << before << " -> " << bar->value();
                }
            }
            // Return presses the focused button.
            pressByKey(find(dialog.okButton), Qt::Key_Return);
            EXPECT_TRUE(awaitTask(std::move(answer), "answer"));
            EXPECT_EQ(navigator.routeCount(), 1);
        }
    }
}

} // namespace
