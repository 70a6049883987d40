/*
 * Makes a scroll area a keyboard stop only while its vertical scroll bar has a range, because each
 * range change resets the focus policy. While the area has the focus, a frame child covering the
 * whole area draws a grey rounded outline on top of the content.
 */
#include "app/views/common/keyboard_scroll_area.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace vandrel::screens {

namespace {

// The outline of a focused area, drawn over what it holds; it takes no clicks.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1-pixel line inside the widget and sharp.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

} // namespace

KeyboardScrollArea::KeyboardScrollArea(QWidget* parent)
    : QScrollArea(parent)
    , m_focusFrame(new FocusFrame(this))
{
    // Starts as no stop; followOverflow turns Tab focus on once the range grows.
    setFocusPolicy(Qt::NoFocus);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &KeyboardScrollArea::followOverflow);
}

bool KeyboardScrollArea::overflows() const
{
    return verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
}

void KeyboardScrollArea::followOverflow()
{
    setFocusPolicy(overflows() ? Qt::TabFocus : Qt::NoFocus);
}

void KeyboardScrollArea::keyPressEvent(QKeyEvent* event)
{
    // Home and End jump to the ends only with no modifier, or with the keypad one. Anything else,
    // Ctrl+Home included, goes to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Home:
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
            return;
        case Qt::Key_End:
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            return;
        default:
            break;
        }
    }
    // The arrows and Page Up/Down.
    QScrollArea::keyPressEvent(event);
}

void KeyboardScrollArea::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    m_focusFrame->setGeometry(rect());
    // Raised so the frame paints above the viewport and scroll bars, which are also children of
    // the area.
    m_focusFrame->raise();
    m_focusFrame->show();
}

void KeyboardScrollArea::focusOutEvent(QFocusEvent* event)
{
    QScrollArea::focusOutEvent(event);
    m_focusFrame->hide();
}

void KeyboardScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The frame always covers the whole area, even while hidden, so it is the right size whenever
    // focus returns.
    m_focusFrame->setGeometry(rect());
}

} // namespace vandrel::screens
