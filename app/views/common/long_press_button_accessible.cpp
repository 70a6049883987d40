/*
 * Exposes a LongPressButton to assistive tools as a button whose actions route back to it. The
 * press action clicks it, and the long-press action calls longPress; that action is listed only
 * while the button enables it. factory is how Qt obtains this interface for each such button.
 */
#include "app/views/common/long_press_button_accessible.h"

#include "app/views/common/long_press_button.h"

namespace vandrel::screens {

LongPressButtonAccessible::LongPressButtonAccessible(LongPressButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

LongPressButton* LongPressButtonAccessible::button() const
{
    return static_cast<LongPressButton*>(widget());
}

QAccessible::State LongPressButtonAccessible::state() const
{
    auto state = QAccessibleWidget::state();
    // Pressed mirrors the button's down state, so a held press shows as pressed.
    state.pressed = button()->isDown();
    return state;
}

QStringList LongPressButtonAccessible::actionNames() const
{
    QStringList names { pressAction() };
    if (button()->isLongPressEnabled()) {
        names << LongPressButton::kLongPressAction;
    }
    // The button's own actions come before the base class's.
    return names + QAccessibleWidget::actionNames();
}

void LongPressButtonAccessible::doAction(const QString& actionName)
{
    // A disabled button ignores every action, the base class's included.
    if (!widget()->isEnabled()) {
        return;
    }
    if (actionName == pressAction()) {
        button()->click();
    } else if (actionName == LongPressButton::kLongPressAction) {
        button()->longPress();
    } else {
        QAccessibleWidget::doAction(actionName);
    }
}

QStringList LongPressButtonAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == LongPressButton::kLongPressAction) {
        // The key names match what keyPressEvent and the base button react to.
        return { QStringLiteral("Delete") };
    }
    if (actionName == pressAction()) {
        return { QStringLiteral("Space") };
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QString LongPressButtonAccessible::localizedActionName(const QString& actionName) const
{
    if (actionName == LongPressButton::kLongPressAction) {
        return QStringLiteral("Long press");
    }
    return QAccessibleWidget::localizedActionName(actionName);
}

QString LongPressButtonAccessible::localizedActionDescription(const QString& actionName) const
{
    if (actionName == LongPressButton::kLongPressAction) {
        return QStringLiteral("Does what holding the button down does");
    }
    return QAccessibleWidget::localizedActionDescription(actionName);
}

QAccessibleInterface* LongPressButtonAccessible::factory(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<LongPressButton*>(object)) {
        return new LongPressButtonAccessible(button);
    }
    // Returning null lets Qt use its own interfaces for every other object.
    return nullptr;
}

} // namespace vandrel::screens
