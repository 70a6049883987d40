#pragma once

#include "app/services/model/vandrel_api.h"

#include <QString>

#include <stdexcept>

namespace vandrel::services {

class AppConfig;

// Base URL of the kind for the configuration's region and environment (no trailing slash).
QString getUrl(VandrelApi api, const AppConfig& config);
// Path probed by the service scanner.
QString getStatusPath(VandrelApi api, const AppConfig& config);
// Translated display name of the kind.
QString apiName(VandrelApi api);
bool hiddenInTroubleshooting(VandrelApi api, const AppConfig& config);

// Raised by the identity-provider lookup; names the service kind that failed.
class VandrelApiException : public std::runtime_error {
public:
    explicit VandrelApiException(VandrelApi api);
    VandrelApi api() const { return m_api; }

private:
    VandrelApi m_api;
};

} // namespace vandrel::services
