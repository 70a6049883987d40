#pragma once

#include <QString>
#include <QUrl>

namespace vandrel::services {
class AppConfig;
}

namespace vandrel::app_plugins {

// Where the provider sends the browser back, and the China identity service's domain whose relay
// page hands over its token; both come from the flavour's configuration.
struct SsoBridgeSettings {
    QUrl devRedirectUri;
    QUrl prodRedirectUri;
    QString relayDomain;

    QUrl redirectUri(bool isDev) const { return isDev ? devRedirectUri : prodRedirectUri; }

    // "sso.redirectUri.dev", "sso.redirectUri.prod" and "sso.relayDomain" of the configuration.
    static SsoBridgeSettings fromConfig(const services::AppConfig& config);
};

} // namespace vandrel::app_plugins
