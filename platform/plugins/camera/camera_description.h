#pragma once

#include <QByteArray>
#include <QString>

namespace vandrel::platform {

enum class CameraLensDirection { front, back, external };

// "CameraLensDirection." followed by the value's name.
QString toString(CameraLensDirection direction);

// One camera as the platform lists it.
struct CameraDescription {
    QString name;
    CameraLensDirection lensDirection = CameraLensDirection::external;
    // The platform's own handle of the device.
    QByteArray id;

    friend bool operator==(const CameraDescription&, const CameraDescription&) = default;
};

} // namespace vandrel::platform
