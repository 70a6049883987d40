#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <functional>
#include <initializer_list>

class QPainter;

namespace vandrel::screens::icon_painter {

// The one way the program draws its pictures, so that it carries no image files: the pages, the
// recorder and the editors each keep their own shapes and colours, and all of them draw through here.

// A transparent, antialiased picture of `size` at the screen's pixel ratio; `paint` is given its
// width and height.
QPixmap pixmap(QSize size, const std::function<void(QPainter&, qreal width, qreal height)>& paint);
// The same for a square picture; `paint` is given its side.
QPixmap square(int side, const std::function<void(QPainter&, qreal side)>& paint);
// An antialiased image of exactly `size` pixels filled with `fill`, for pictures that the caller
// tiles or scales itself.
QImage image(QSize size, const QColor& fill, const std::function<void(QPainter&, qreal width, qreal height)>& paint);

// A pen with round caps and joins.
QPen roundPen(const QColor& color, qreal width);
// The line icons' pen for a picture of `side`: a twelfth of it, never thinner than 1.5.
QPen linePen(const QColor& color, qreal side);

// A line through points given as fractions of `side`, closed into a shape when asked.
QPainterPath polyline(qreal side, std::initializer_list<QPointF> fractions, bool closed = false);

// Shapes the pictures share, in a square of `side`, drawn with the painter's pen or filled with
// `color`.
void cross(QPainter& painter, qreal side, qreal inset);
void checkMark(QPainter& painter, qreal side);
void chevron(QPainter& painter, qreal side, Qt::ArrowType direction);
void playTriangle(QPainter& painter, qreal side, const QColor& color);
void pauseBars(QPainter& painter, qreal side, const QColor& color);
// A curved arrow back to the left, as an undo button shows it; mirrored for redo.
void undoArrow(QPainter& painter, qreal side, bool mirrored = false);

} // namespace vandrel::screens::icon_painter
