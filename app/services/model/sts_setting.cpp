#include "app/services/model/sts_setting.h"

namespace vandrel::services {

using namespace json_fields;

// Writes every field, the token and key secret included, as a JSON string. removeNull is unused
// because no field is optional, so an empty value still appears as an empty string.
Json StsSetting::toJson(bool /*removeNull*/) const
{
    Json json = Json::object();
    json["ossBucketRegion"] = toStd(ossBucketRegion);
    json["ossBucketName"] = toStd(ossBucketName);
    json["endpoint"] = toStd(endpoint);
    json["accelerateEndpoint"] = toStd(accelerateEndpoint);
    json["securityToken"] = toStd(securityToken);
    json["accessKeyId"] = toStd(accessKeyId);
    json["accessKeySecret"] = toStd(accessKeySecret);
    json["expiration"] = toStd(expiration);
    return json;
}

} // namespace vandrel::services
