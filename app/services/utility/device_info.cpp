#include "app/services/utility/device_info.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

namespace vandrel::services {

namespace {

// The documents folder may not exist yet; the volume that will hold it is the one of its nearest
// existing parent.
QStorageInfo documentsVolume()
{
    QString path = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        const auto parent = QFileInfo(path).path();
        if (parent == path) {
            break;
        }
        path = parent;
    }
    return QStorageInfo(path);
}

} // namespace

QString DeviceInfo::computerName()
{
    return QSysInfo::machineHostName();
}

QString DeviceInfo::osVersion()
{
    return QSysInfo::productVersion();
}

qint64 DeviceInfo::documentsFreeBytes()
{
    const auto volume = documentsVolume();
    return volume.isValid() ? volume.bytesAvailable() : 0;
}

qint64 DeviceInfo::documentsTotalBytes()
{
    const auto volume = documentsVolume();
    return volume.isValid() ? volume.bytesTotal() : 0;
}

} // namespace vandrel::services
