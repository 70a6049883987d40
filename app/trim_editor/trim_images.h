#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace vandrel::trim_editor {

// The editor's pictures, drawn at the sizes they are shown so that it carries no image files.
class TrimImages {
public:
    // Diagonal stripes laid over the part an edit removes; tiles seamlessly.
    static QImage clipCover(QSize size);
    // The grip mark on a handle.
    static QImage whiteArrow(QSize size, Qt::ArrowType direction);
    // The play-position marker: a bar with a knob at each end.
    static QImage indicator(QSize size);

    static QIcon cancelIcon(const QColor& color);
    static QIcon confirmIcon(const QColor& color);
    static QIcon trimIcon(const QColor& color);
    static QIcon eraserIcon(const QColor& color);
    static QIcon undoIcon(const QColor& color);
    static QIcon playIcon(const QColor& color);
    static QIcon pauseIcon(const QColor& color);

    static QColor accent() { return QColor(0x1e, 0x6f, 0xf1); }
};

} // namespace vandrel::trim_editor
