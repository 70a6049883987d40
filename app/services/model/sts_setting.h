#pragma once

#include "app/services/model/json_fields.h"

namespace vandrel::services {

// Temporary object-storage credentials of the China region. Held in memory only: never logged,
// never stored.
struct StsSetting {
    QString ossBucketRegion;
    QString ossBucketName;
    QString endpoint;
    QString accelerateEndpoint;
    QString securityToken;
    QString accessKeyId;
    QString accessKeySecret;
    QString expiration;

    Json toJson(bool removeNull = true) const;
};

} // namespace vandrel::services
