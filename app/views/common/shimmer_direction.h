/*
 * Defines the only shimmer sweep direction, left to right, and its fixed text form.
 */
#pragma once

#include <QString>

namespace vandrel::screens {

enum class ShimmerDirection { ltr };

inline QString toString(ShimmerDirection direction)
{
    switch (direction) {
    case ShimmerDirection::ltr:
        break;
    }
    return QStringLiteral("ShimmerDirection.ltr");
}

} // namespace vandrel::screens
