#pragma once

#include "app/services/api/rest_client.h"
#include "app/services/model/api_status.h"
#include "platform/core/cancel_token.h"

#include <memory>

namespace vandrel::services {

// Probes whether a service kind answers, one kind at a time, for the troubleshooting dialog.
class ApiScanner {
public:
    explicit ApiScanner(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);
    virtual ~ApiScanner();

    // `ok` only for status 200; always status done.
    virtual QCoro::Task<ApiStatus> scan(VandrelApi api);
    // Cancels the scan in progress; nothing without one.
    virtual void cancel();

private:
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
    platform::CancelTokenPtr m_cancelToken;
};

} // namespace vandrel::services
