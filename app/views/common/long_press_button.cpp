/*
 * Tells a held press from a click with a single-shot timer started on a left-button press. If the
 * timer fires before the release, m_held marks the press as long and longPressed is emitted. The
 * release then ends the press without the base class's click.
 */
#include "app/views/common/long_press_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace vandrel::screens {

const QString LongPressButton::kLongPressAction = QStringLiteral("LongPress");

LongPressButton::LongPressButton(QWidget* parent)
    : QToolButton(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kLongPressMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_held = true;
        emit longPressed();
    });
}

void LongPressButton::longPress()
{
    // This route, used by the key and by assistive tools, emits only while long presses are
    // enabled and the button itself is enabled.
    if (m_longPressEnabled && isEnabled()) {
        emit longPressed();
    }
}

void LongPressButton::mousePressEvent(QMouseEvent* event)
{
    // Reset on every press so a flag left over from before cannot swallow this click.
    m_held = false;
    if (event->button() == Qt::LeftButton) {
        m_timer->start();
    }
    QToolButton::mousePressEvent(event);
}

void LongPressButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_timer->stop();
    if (m_held) {
        // The press was a long one: it ends here without a click.
        setDown(false);
        event->accept();
        m_held = false;
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void LongPressButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && m_longPressEnabled) {
        event->accept();
        longPress();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace vandrel::screens
