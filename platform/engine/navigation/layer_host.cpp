#include "platform/engine/navigation/layer_host.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel::engine {

LayerHost::LayerHost(QWidget* content, Form form, QColor maskColor, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_form(form)
    , m_maskColor(maskColor)
{
    // Not a Tab stop: a layer is no control, and keyboard and screen-reader users would land on a
    // nameless area the size of the window.
    setFocusPolicy(Qt::ClickFocus);
    if (form == Form::opaque) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(content);
    } else {
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(content, 0, 0, Qt::AlignCenter);
    }
    content->show();
}

void LayerHost::focusContent(bool last)
{
    if (m_content == nullptr) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // The first (or last) control of the content that takes focus, else the layer itself.
    QWidget* found = nullptr;
    for (QWidget* widget = m_content->nextInFocusChain(); widget != nullptr && widget != m_content;
         widget = widget->nextInFocusChain()) {
        if (!m_content->isAncestorOf(widget)) {
            break;
        }
        if (widget->isVisibleTo(this) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            found = widget;
            if (!last) {
                break;
            }
        }
    }
    (found != nullptr ? found : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
}

void LayerHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_form == Form::opaque) {
        painter.fillRect(rect(), palette().window());
    } else if (m_maskColor.alpha() > 0) {
        painter.fillRect(rect(), m_maskColor);
    }
}

void LayerHost::mousePressEvent(QMouseEvent* event)
{
    // A click on the mask closes nothing and reaches nothing beneath.
    event->accept();
}

} // namespace vandrel::engine
