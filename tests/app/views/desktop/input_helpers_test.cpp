// The focus sink around a page and the pickers' search field.

#include "app/views/desktop/filter_text_field.h"
#include "app/views/desktop/keyboard_auto_dismiss_desktop.h"
#include "tests/support/await_task.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_bound.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;
using vandrel::test_support::kHangMs;

using namespace vandrel::screens;

namespace {

// Typing as the page appears goes into its first field, Tab never stops on the sink, and a click
// away from the controls hands the focus to the sink.
TEST(KeyboardAutoDismissDesktop, FirstFieldHasTheFocusUntilAClickOnThePageTakesIt)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // A control before the field: the field, not the first control, is where typing goes.
    auto* back = new QPushButton(QStringLiteral("Back"));
    auto* field = new QLineEdit;
    auto* text = new QLabel(QStringLiteral("Sign in with your e-mail"));
    layout->addWidget(back);
    layout->addWidget(field);
    layout->addWidget(text);
    std::unique_ptr<KeyboardAutoDismissDesktop> wrapped(KeyboardAutoDismissDesktop::within(page));
    wrapped->resize(400, 300);
    wrapped->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wrapped.get()));
    // The wrapper is made the active window so the focus can land in it. The wait then lasts until
    // some widget holds the focus.
    QApplication::setActiveWindow(wrapped.get());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, kHangMs));

    // The keys go to whichever widget has the focus, and they must end up in the field.
    QTest::keyClicks(QApplication::focusWidget(), "erin");
    EXPECT_EQ(field->text(), QStringLiteral("erin"));
    // Three Tab presses pass over the button and the field. None of them may stop on the sink.
    for (int stop = 0; stop < 3; ++stop) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), wrapped->focusSink()) << "Tab stop " << stop;
    }

    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_TRUE(field->hasFocus());
    // The label is not a control, so clicking it takes the focus away from the field and gives it
    // to the sink.
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(wrapped->focusSink()->hasFocus());
    // The sink is either hidden or at most 1 px wide.
    EXPECT_FALSE(wrapped->focusSink()->isVisibleTo(wrapped.get()) && wrapped->focusSink()->width() > 1);
}

TEST(KeyboardAutoDismissDesktop, DismissMovesFocusAndWaitsAtLeast100Ms)
{
    auto* field = new QLineEdit;
    std::unique_ptr<KeyboardAutoDismissDesktop> wrapped(KeyboardAutoDismissDesktop::within(field));
    wrapped->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wrapped.get()));
    QApplication::setActiveWindow(wrapped.get());
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    QElapsedTimer elapsed;
    elapsed.start();
    // The focus moves to the sink at once, before the returned task is awaited. The task itself
    // completes no sooner than 100 ms after the call.
    auto dismissed = KeyboardAutoDismissDesktop::dismiss(wrapped->focusSink());
    EXPECT_TRUE(wrapped->focusSink()->hasFocus());
    awaitTask(std::move(dismissed), "dismissed");
    EXPECT_GE(elapsed.elapsed(), 100);
}

TEST(FilterTextField, CloseIconFollowsTheTextAndLeavesClearingToTheCaller)
{
    int clears = 0;
    QStringList changes;
    // The arguments are the placeholder, the clear callback and the text-change callback.
    FilterTextField field(
        QStringLiteral("Search"), [&] { ++clears; }, [&](const QString& text) { changes.append(text); });
    field.resize(400, 64);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    EXPECT_EQ(field.lineEdit()->placeholderText(), QStringLiteral("Search"));
    EXPECT_FALSE(field.clearButton()->isVisible());

    QTest::keyClicks(field.lineEdit(), "ab");
    // The change callback runs once per keystroke with the whole text so far.
    EXPECT_EQ(changes, QStringList({ "a", "ab" }));
    ASSERT_TRUE(field.clearButton()->isVisible());

    // The clear button only calls the callback; the text stays "ab" until the caller clears it.
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));

    // The caller's clear callback empties it; the icon goes with the text.
    field.setText(QString());
    EXPECT_FALSE(field.clearButton()->isVisible());
}

} // namespace
