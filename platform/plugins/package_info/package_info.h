#pragma once

#include <QString>

namespace vandrel::platform {

// Version and build number of the installed program.
struct PackageInfo {
    QString version;
    QString buildNumber;

    static PackageInfo fromPlatform();
};

} // namespace vandrel::platform
