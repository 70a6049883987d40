/*
 * A button that paints nothing, takes keyboard focus, and takes its size hint from its layout when
 * it has one.
 */
#include "app/views/common/tap_area.h"

#include <QLayout>

namespace vandrel::screens {

TapArea::TapArea(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize TapArea::sizeHint() const
{
    return layout() != nullptr ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void TapArea::paintEvent(QPaintEvent*) { }

} // namespace vandrel::screens
