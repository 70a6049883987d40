#pragma once

#include <QColor>
#include <QPixmap>

namespace vandrel::screens::icons {

// Small line icons drawn at the screen's pixel ratio, so the views need no image files.
QPixmap chevronRight(int size, const QColor& color);
QPixmap search(int size, const QColor& color);
QPixmap close(int size, const QColor& color);
QPixmap dragIndicator(int size, const QColor& color);
QPixmap chevronLeft(int size, const QColor& color);
QPixmap arrowBack(int size, const QColor& color);
QPixmap arrowForward(int size, const QColor& color);
QPixmap lock(int size, const QColor& color);
QPixmap check(int size, const QColor& color);
QPixmap info(int size, const QColor& color);
QPixmap upload(int size, const QColor& color);
QPixmap edit(int size, const QColor& color);

} // namespace vandrel::screens::icons
