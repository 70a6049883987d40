// A task's action button does the same for every user: a click, the Space key and the press action
// do what a tap does; holding the mouse button, the Delete key and the long-press action cancel a
// failed task, and do nothing on the other rows. Its tooltip says what it does.

#include "app/screens/task_list/task_row_view.h"
#include "app/views/common/long_press_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::screens;

namespace {

struct RowCase {
    const char* name;
    TaskRow::Kind kind;
    bool longPressCancels;
};

class TaskRowActions : public testing::TestWithParam<RowCase> {
protected:
    void SetUp() override
    {
        TaskRow row;
        row.id = QStringLiteral("task-1");
        row.name = QStringLiteral("clip");
        row.kind = GetParam().kind;
        row.actionHint = QStringLiteral("what the button does");
        m_view.setRow(row);
        m_view.resize(480, 80);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    LongPressButton* button() { return m_view.actionButton(); }
    QAccessibleActionInterface* actions()
    {
        auto* accessible = QAccessible::queryAccessibleInterface(button());
        return accessible == nullptr ? nullptr : accessible->actionInterface();
    }

    TaskRowView m_view;
};

TEST_P(TaskRowActions, KeyboardAndAssistiveToolsReachWhatAMouseDoes)
{
    QSignalSpy taps(&m_view, &TaskRowView::actionPressed);
    QSignalSpy holds(&m_view, &TaskRowView::actionLongPressed);
    const int expectedHolds = GetParam().longPressCancels ? 1 : 0;

    EXPECT_EQ(button()->toolTip(), "what the button does");
    ASSERT_NE(actions(), nullptr);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(button())->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(actions()->actionNames().contains(LongPressButton::kLongPressAction), GetParam().longPressCancels);

    button()->setFocus();
    QTest::keyClick(button(), Qt::Key_Delete);
    EXPECT_EQ(holds.count(), expectedHolds);
    EXPECT_EQ(taps.count(), 0);

    actions()->doAction(LongPressButton::kLongPressAction);
    EXPECT_EQ(holds.count(), 2 * expectedHolds);
    EXPECT_EQ(taps.count(), 0);

    actions()->doAction(QAccessibleActionInterface::pressAction());
    QTest::keyClick(button(), Qt::Key_Space);
    EXPECT_EQ(taps.count(), 2);
    EXPECT_EQ(holds.count(), 2 * expectedHolds);
    for (const auto& arguments : taps) {
        EXPECT_EQ(arguments.at(0).value<TaskRow>().id, "task-1");
    }
}

// Holding the mouse button still cancels without a tap, on the row where holding means something.
TEST_P(TaskRowActions, AHeldMouseButtonIsALongPressAndNoTap)
{
    QSignalSpy taps(&m_view, &TaskRowView::actionPressed);
    QSignalSpy held(button(), &LongPressButton::longPressed);
    QSignalSpy holds(&m_view, &TaskRowView::actionLongPressed);
    QTest::mousePress(button(), Qt::LeftButton);
    ASSERT_TRUE(held.wait(60000));
    QTest::mouseRelease(button(), Qt::LeftButton);
    EXPECT_EQ(taps.count(), 0);
    // The button reports the hold; the row passes it on, and the page acts only for a failed task.
    EXPECT_EQ(holds.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TaskRowActions,
    testing::Values(RowCase { "succeeded", TaskRow::Kind::succeeded, false },
        RowCase { "failed", TaskRow::Kind::failed, true }, RowCase { "running", TaskRow::Kind::running, false },
        RowCase { "waiting", TaskRow::Kind::waiting, false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
