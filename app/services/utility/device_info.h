#pragma once

#include <QString>

namespace vandrel::services {

// What reports and activity records say about this machine, read from the platform.
class DeviceInfo {
public:
    static QString computerName();
    // The operating system's version text.
    static QString osVersion();
    // Free and total bytes of the volume that holds the documents folder; 0 when unknown.
    static qint64 documentsFreeBytes();
    static qint64 documentsTotalBytes();
};

} // namespace vandrel::services
