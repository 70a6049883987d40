/*
 * Writes the identity-provider lookup's result as JSON, with the grant type spelled as its
 * enumerator name.
 */
#include "app/services/model/check_idp_result.h"

namespace vandrel::services {

using namespace json_fields;

QString checkIdpGrantTypeName(CheckIdpGrantType type)
{
    switch (type) {
    case CheckIdpGrantType::OAuthImplicit:
        return QStringLiteral("OAuthImplicit");
    case CheckIdpGrantType::OAuthCodeFlow:
        return QStringLiteral("OAuthCodeFlow");
    case CheckIdpGrantType::Authing:
        return QStringLiteral("Authing");
    }
    // A value outside the three enumerators gives an empty name.
    return {};
}

Json CheckIdpResult::toJson(bool removeNull) const
{
    Json json = Json::object();
    json["providerId"] = toStd(providerId);
    // An absent loginUrl or ssoLoginOnly is left out, or written as null when removeNull is false.
    // providerId and grantType are always written.
    putOptionalText(json, "loginUrl", loginUrl, removeNull);
    json["grantType"] = toStd(checkIdpGrantTypeName(grantType));
    putOptionalBool(json, "ssoLoginOnly", ssoLoginOnly, removeNull);
    return json;
}

} // namespace vandrel::services
