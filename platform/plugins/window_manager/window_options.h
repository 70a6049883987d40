/*
 * Window settings that waitUntilReadyToShow applies; an empty field leaves that setting as it is.
 */
#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace vandrel::platform {

struct WindowOptions {
    std::optional<QSize> size;
    std::optional<QSize> minimumSize;
    std::optional<QSize> maximumSize;
    bool center = false;
    std::optional<QString> title;
};

} // namespace vandrel::platform
