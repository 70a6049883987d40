/*
 * Paints the label's text itself, on one line and cut at the right to the contents width, instead
 * of leaving the drawing to QLabel.
 */
#include "app/views/common/elided_label.h"

#include <QPainter>

namespace vandrel::screens {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// A minimum width of zero lets layouts make it narrower than its text, and the height stays at one
// line.
QSize ElidedLabel::minimumSizeHint() const
{
    return { 0, fontMetrics().height() };
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, int(alignment() | Qt::TextSingleLine), shown);
}

} // namespace vandrel::screens
