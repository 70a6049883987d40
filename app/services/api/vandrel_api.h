#pragma once

#include <QString>

#include <array>
#include <stdexcept>

namespace vandrel::services {

class AppConfig;

// The service kinds of the maker's backend, in catalogue order. ("public" is a C++ keyword, hence
// the trailing underscore; its name text stays "public".)
enum class VandrelApi { web, admin, api, matomo, public_, sign };

inline constexpr std::array<VandrelApi, 6> kAllVandrelApis = { VandrelApi::web, VandrelApi::admin, VandrelApi::api,
    VandrelApi::matomo, VandrelApi::public_, VandrelApi::sign };

// The member's name as the service and the translation keys spell it ("public").
QString vandrelApiName(VandrelApi api);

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
