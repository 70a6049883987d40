/*
 * Maps each VandrelApi member to the lowercase name that the service and the translation keys use,
 * with public_ written as "public"; a value outside the six enumerators falls through the switch
 * to a default-constructed text.
 */
#include "app/services/model/vandrel_api.h"

namespace vandrel::services {

QString vandrelApiName(VandrelApi api)
{
    switch (api) {
    case VandrelApi::web:
        return QStringLiteral("web");
    case VandrelApi::admin:
        return QStringLiteral("admin");
    case VandrelApi::api:
        return QStringLiteral("api");
    case VandrelApi::matomo:
        return QStringLiteral("matomo");
    case VandrelApi::public_:
        return QStringLiteral("public");
    case VandrelApi::sign:
        return QStringLiteral("sign");
    }
    return {};
}

} // namespace vandrel::services
