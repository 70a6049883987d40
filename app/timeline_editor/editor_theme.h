#pragma once

#include <QColor>

namespace vandrel::timeline_editor::theme {

// The editor's dark style; it ignores the application's light or dark setting.
inline QColor primary()
{
    return QColor(0x46, 0x89, 0xf3);
}
inline QColor error()
{
    return QColor(0xfc, 0x58, 0x5b);
}
inline QColor surface()
{
    return QColor(0x1d, 0x1e, 0x21);
}
inline QColor background()
{
    return QColor(0x12, 0x13, 0x14);
}
inline QColor onSurface()
{
    return Qt::white;
}
inline QColor disabled(QColor color)
{
    color.setAlpha(0x4d);
    return color;
}

} // namespace vandrel::timeline_editor::theme
