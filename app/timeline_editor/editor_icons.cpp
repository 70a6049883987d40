/*
 * Draws the timeline editor's line icons into square pixmaps and wraps each in a QIcon with a
 * normal pixmap and a disabled-colored one. Every shape is given as fractions of the side s, so
 * one drawing serves any size.
 */
#include "app/timeline_editor/editor_icons.h"

#include "app/views/common/icon_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace vandrel::timeline_editor::icons {

namespace icon_painter = screens::icon_painter;

namespace {

void paint(QPainter& p, Kind kind, qreal s)
{
    switch (kind) {
    case Kind::play:
        // Play and pause take their color from the pen that draw() set, so they follow the
        // requested color.
        icon_painter::playTriangle(p, s, p.pen().color());
        break;
    case Kind::pause:
        icon_painter::pauseBars(p, s, p.pen().color());
        break;
    case Kind::undo:
    case Kind::redo:
        // One arrow drawing serves both; the flag is true only for redo.
        icon_painter::undoArrow(p, s, kind == Kind::redo);
        break;
    case Kind::chevronLeft:
        icon_painter::chevron(p, s, Qt::LeftArrow);
        break;
    case Kind::split:
        // Two brackets facing away from each other, "][", with a gap from 0.4 s to 0.6 s.
        p.drawPolyline(
            QPolygonF({ { s * 0.2, s * 0.2 }, { s * 0.4, s * 0.2 }, { s * 0.4, s * 0.8 }, { s * 0.2, s * 0.8 } }));
        p.drawPolyline(
            QPolygonF({ { s * 0.8, s * 0.2 }, { s * 0.6, s * 0.2 }, { s * 0.6, s * 0.8 }, { s * 0.8, s * 0.8 } }));
        break;
    case Kind::trash:
        p.drawLine(QPointF(s * 0.2, s * 0.28), QPointF(s * 0.8, s * 0.28));
        p.drawLine(QPointF(s * 0.4, s * 0.18), QPointF(s * 0.6, s * 0.18));
        // The lid line is at 0.28 s and the handle above it at 0.18 s; the body runs from 0.28 s
        // down to 0.82 s and has two vertical stripes.
        p.drawRoundedRect(QRectF(s * 0.28, s * 0.28, s * 0.44, s * 0.54), s * 0.06, s * 0.06);
        p.drawLine(QPointF(s * 0.43, s * 0.4), QPointF(s * 0.43, s * 0.7));
        p.drawLine(QPointF(s * 0.57, s * 0.4), QPointF(s * 0.57, s * 0.7));
        break;
    case Kind::close:
        icon_painter::cross(p, s, 0.25);
        break;
    }
}

QPixmap draw(Kind kind, const QColor& color, int size)
{
    return icon_painter::square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(icon_painter::linePen(color, s));
        paint(painter, kind, s);
    });
}

} // namespace

QIcon icon(Kind kind, const QColor& color, const QColor& disabledColor, int size)
{
    QIcon result;
    result.addPixmap(draw(kind, color, size), QIcon::Normal);
    result.addPixmap(draw(kind, disabledColor, size), QIcon::Disabled);
    return result;
}

} // namespace vandrel::timeline_editor::icons
