#pragma once

#include <QByteArray>

namespace vandrel::platform {

// One decoded video frame: width x height pixels of 4 bytes each (R, G, B, A), row after row.
struct RawFrame {
    int width = 0;
    int height = 0;
    QByteArray rgba;

    bool isValid() const { return width > 0 && height > 0 && rgba.size() == qsizetype(width) * height * 4; }
};

} // namespace vandrel::platform
