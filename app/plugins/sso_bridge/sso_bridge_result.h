#pragma once

#include "app/plugins/sso_bridge/open_id_credential.h"

#include <QMetaType>

#include <optional>

namespace vandrel::app_plugins {

// The screen's answer to the login chain: a credential, or none when the sign-in did not happen.
struct SsoBridgeResult {
    std::optional<OpenIdCredential> credential;

    static SsoBridgeResult success(OpenIdCredential credential) { return { std::move(credential) }; }
    static SsoBridgeResult error() { return {}; }
};

} // namespace vandrel::app_plugins

Q_DECLARE_METATYPE(vandrel::app_plugins::SsoBridgeResult)
