/*
 * Shared palette as inline functions, each returning a new QColor, so views use a name instead of
 * repeating its RGB values.
 */
#pragma once

#include <QColor>

namespace vandrel::screens::colors {

// The few colours the shared views agree on.
inline QColor blue()
{
    return QColor(0x1e, 0x6f, 0xf1);
}
inline QColor red()
{
    return QColor(0xe5, 0x39, 0x35);
}
inline QColor grey()
{
    return QColor(0x9e, 0x9e, 0x9e);
}
inline QColor lightGrey()
{
    return QColor(0xe0, 0xe0, 0xe0);
}
inline QColor lighterGrey()
{
    return QColor(0xf5, 0xf5, 0xf5);
}
inline QColor darkGrey()
{
    return QColor(0x61, 0x61, 0x61);
}
inline QColor black()
{
    return QColor(0, 0, 0);
}
inline QColor white()
{
    return QColor(0xff, 0xff, 0xff);
}

} // namespace vandrel::screens::colors
