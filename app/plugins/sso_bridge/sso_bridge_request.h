#pragma once

#include "app/plugins/sso_bridge/open_id_provider.h"

#include <QString>

#include <optional>

namespace vandrel::app_plugins {

// What one single sign-on runs: the code flow with a provider, or a ready login URL (implicit flow,
// China federated login); isDev picks the development redirect address.
struct SsoBridgeRequest {
    std::optional<OpenIdProvider> provider;
    std::optional<QString> loginUrl;
    bool isDev = false;
};

} // namespace vandrel::app_plugins
