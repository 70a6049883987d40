#pragma once

#include "app/services/model/json_fields.h"

namespace vandrel::services {

// The IP-access check's "item": whether the caller's address may use the service, and the
// address the service saw.
struct AccessIpResult {
    bool allowed = false;
    QString clientIP;

    static AccessIpResult fromJson(const Json& json);
    Json toJson(bool removeNull = true) const;
};

} // namespace vandrel::services
