#pragma once

#include "app/services/api/rest_client.h"
#include "app/services/api/sign_api.h"

#include <memory>

namespace vandrel::services {

class RestfulSignApi : public SignApi {
public:
    explicit RestfulSignApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<QString>> getSignUrl(QString token, QString url) override;

    // The signed address is loaded as an image, so only a web address qualifies: https, or http
    // to this machine (the local stand-in of the service).
    static bool isLoadableAddress(const QString& text);

private:
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
};

} // namespace vandrel::services
