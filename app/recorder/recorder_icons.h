#pragma once

#include <QColor>
#include <QPixmap>

namespace vandrel::recorder::icons {

// The recording screen's icons, drawn at the screen's pixel ratio so the recorder needs no image files.
QPixmap switchCamera(int size, const QColor& color, bool front);
QPixmap flash(int size, const QColor& color, bool on);
QPixmap close(int size, const QColor& color);
QPixmap check(int size, const QColor& color);
QPixmap timeLapse(int size, const QColor& color);
QPixmap screenRotation(int size, const QColor& color);

} // namespace vandrel::recorder::icons
