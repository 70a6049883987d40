#include "app/services/utility/device_info.h"

#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

namespace vandrel::services {

namespace {

QStorageInfo documentsVolume()
{
    return QStorageInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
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
