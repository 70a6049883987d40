#pragma once

#include "app/services/model/access_ip_result.h"
#include "app/services/utility/broadcast_stream.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::services {

// Whether the caller's network address may use the service.
class IpRestrictionApi {
public:
    virtual ~IpRestrictionApi() = default;

    // The service's answer, also published on accessResultStream; null on failure and while
    // another check is outstanding.
    virtual QCoro::Task<std::optional<AccessIpResult>> checkIpAccess(QString userToken) = 0;
    virtual BroadcastStream<AccessIpResult>& accessResultStream() = 0;
};

} // namespace vandrel::services
