#include "app/views/desktop/keyboard_auto_dismiss_desktop.h"

#include "app/views/common/semantics.h"

#include <QApplication>
#include <QCoroTimer>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace vandrel::screens {

KeyboardAutoDismissDesktop::KeyboardAutoDismissDesktop(QWidget* page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("keyboard_auto_dismiss"));
    // Beneath the page, so it is never seen nor clicked.
    m_sink = new QPushButton(QStringLiteral(" "), this);
    setSemanticsLabel(m_sink, QStringLiteral("keyboard_auto_dismiss__focus_sink"));
    m_sink->setFlat(true);
    // Focus reaches it only by being handed over: Tab never stops on a control nobody sees.
    m_sink->setFocusPolicy(Qt::NoFocus);
    m_sink->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: transparent; border: none; }"));
    m_sink->setCursor(Qt::ArrowCursor);
    m_sink->setGeometry(0, 0, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    page->raise();
    qApp->installEventFilter(this);
}

KeyboardAutoDismissDesktop* KeyboardAutoDismissDesktop::within(QWidget* page)
{
    return new KeyboardAutoDismissDesktop(page);
}

QCoro::Task<> KeyboardAutoDismissDesktop::dismiss(QWidget* focusNode)
{
    if (focusNode != nullptr) {
        focusNode->setFocus(Qt::OtherFocusReason);
    }
    // A coarse timer may fire up to 5 % early; the wait is a lower bound.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(100));
    co_await timer;
}

QWidget* KeyboardAutoDismissDesktop::focusSink() const
{
    return m_sink;
}

bool KeyboardAutoDismissDesktop::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A press on the page away from any control: the toolkit has already given the focus
        // to a pressed control that takes it, and one that takes it by Tab only (a button inside a
        // field) leaves it where it is, so that typing goes on there.
        if (widget != nullptr && (widget == this || isAncestorOf(widget)) && widget->focusPolicy() == Qt::NoFocus) {
            m_sink->setFocus(Qt::MouseFocusReason);
        }
    }
    return false;
}

void KeyboardAutoDismissDesktop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // What the user types as the page appears goes into its first field; a page without one keeps
    // the first control its layer gave the focus to.
    if (QWidget* field = firstField(); field != nullptr && !field->hasFocus()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* KeyboardAutoDismissDesktop::firstField() const
{
    if (m_page == nullptr) {
        return nullptr;
    }
    for (QWidget* widget = m_page->nextInFocusChain(); widget != m_page && m_page->isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        if (widget->testAttribute(Qt::WA_InputMethodEnabled) && (widget->focusPolicy() & Qt::TabFocus)
            && widget->isVisibleTo(m_page) && widget->isEnabled()) {
            return widget;
        }
    }
    return nullptr;
}

void KeyboardAutoDismissDesktop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_sink->lower();
}

} // namespace vandrel::screens
