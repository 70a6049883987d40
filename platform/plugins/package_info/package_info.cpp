/*
 * Version and build number come from macros that are fixed when this file is compiled.
 */
#include "platform/plugins/package_info/package_info.h"

namespace vandrel::platform {

PackageInfo PackageInfo::fromPlatform()
{
    return { QStringLiteral(VANDREL_PACKAGE_VERSION), QStringLiteral(VANDREL_PACKAGE_BUILD_NUMBER) };
}

} // namespace vandrel::platform
