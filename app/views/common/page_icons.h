#pragma once

#include <QColor>
#include <QPixmap>

namespace vandrel::screens::page_icons {

// The pictures of the home, task-list, settings and guard pages, drawn at the screen's pixel ratio
// so the application carries no image files.
QPixmap defaultUser(int size);
QPixmap list(int size, const QColor& color);
QPixmap importVideo(int size);
QPixmap recordVideo(int size);
QPixmap shield(int size, const QColor& color);
// A question mark in a filled circle: help for a user who does not know something.
QPixmap help(int size, const QColor& color);
QPixmap wifiOff(int size, const QColor& color);
QPixmap done(int size, const QColor& color);
QPixmap replay(int size, const QColor& color);
QPixmap stop(int size, const QColor& color);
QPixmap logout(int size, const QColor& color);

} // namespace vandrel::screens::page_icons
