/*
 * Copies the two redirect addresses and the relay domain out of the app configuration into plain
 * values, so SsoBridgeState never reads the configuration itself.
 */
#include "app/plugins/sso_bridge/sso_bridge_settings.h"

#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"

namespace vandrel::app_plugins {

SsoBridgeSettings SsoBridgeSettings::fromConfig(const services::AppConfig& config)
{
    const auto& values = config.configuration();
    SsoBridgeSettings settings;
    settings.devRedirectUri = QUrl(values.text("sso.redirectUri.dev"));
    settings.prodRedirectUri = QUrl(values.text("sso.redirectUri.prod"));
    settings.relayDomain = values.text("sso.relayDomain");
    return settings;
}

} // namespace vandrel::app_plugins
