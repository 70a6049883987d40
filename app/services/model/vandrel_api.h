#pragma once

#include <QString>

#include <array>

namespace vandrel::services {

// The service kinds of the maker's backend, in catalogue order. ("public" is a C++ keyword, hence
// the trailing underscore; its name text stays "public".)
enum class VandrelApi { web, admin, api, matomo, public_, sign };

inline constexpr std::array<VandrelApi, 6> kAllVandrelApis = { VandrelApi::web, VandrelApi::admin, VandrelApi::api,
    VandrelApi::matomo, VandrelApi::public_, VandrelApi::sign };

// The member's name as the service and the translation keys spell it ("public").
QString vandrelApiName(VandrelApi api);

} // namespace vandrel::services
