#pragma once

#include <QColor>

namespace vandrel::engine {

// How an overlay dialog sits above the pages. An overlay always takes every click and key meant
// for what lies beneath it.
struct OverlayOptions {
    // The back action removes the overlay; otherwise the overlay swallows it.
    bool backDismisses = false;
    QColor maskColor = QColor(0, 0, 0, 0x40);
};

} // namespace vandrel::engine
