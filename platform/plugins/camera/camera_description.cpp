/*
 * Turns a lens direction into its enum-qualified name, such as "CameraLensDirection.front".
 */
#include "platform/plugins/camera/camera_description.h"

namespace vandrel::platform {

QString toString(CameraLensDirection direction)
{
    switch (direction) {
    case CameraLensDirection::front:
        return QStringLiteral("CameraLensDirection.front");
    case CameraLensDirection::back:
        return QStringLiteral("CameraLensDirection.back");
    case CameraLensDirection::external:
        // Leaves the switch for the final return, which also catches any value outside the three
        // enumerators.
        break;
    }
    return QStringLiteral("CameraLensDirection.external");
}

} // namespace vandrel::platform
