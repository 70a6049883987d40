#pragma once

#include "app/services/api/ip_restriction_api.h"
#include "app/services/api/rest_client.h"

#include <memory>

namespace vandrel::services {

// At most one check is outstanding per client; the transfer time-out guarantees that a stalled
// check ends and clears the flag, so later checks run again.
class RestfulIpRestrictionApi : public IpRestrictionApi {
public:
    explicit RestfulIpRestrictionApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<AccessIpResult>> checkIpAccess(QString userToken) override;
    BroadcastStream<AccessIpResult>& accessResultStream() override { return m_accessResultStream; }

    bool isChecking() const { return m_inFlight; }

private:
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
    BroadcastStream<AccessIpResult> m_accessResultStream;
    bool m_inFlight = false;
};

} // namespace vandrel::services
