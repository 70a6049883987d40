/*
 * Filters key presses on the button it is parented to, turning an unmodified Return or Enter into
 * a click; attach adds at most one filter per button.
 */
#include "app/views/common/return_key_press.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace vandrel::screens {

ReturnKeyPress::ReturnKeyPress(QAbstractButton* button)
    : QObject(button)
{
    button->installEventFilter(this);
}

void ReturnKeyPress::attach(QAbstractButton* button)
{
    if (button->findChild<ReturnKeyPress*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        new ReturnKeyPress(button);
    }
}

bool ReturnKeyPress::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out so that the number pad's Enter still counts as unmodified.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier) {
        return false;
    }
    // A held key presses once, as a held Space does.
    if (!key->isAutoRepeat()) {
        auto* button = static_cast<QAbstractButton*>(watched);
        if (button->isEnabled()) {
            button->click();
        }
    }
    // Auto-repeats and presses on a disabled button are still consumed.
    return true;
}

} // namespace vandrel::screens
