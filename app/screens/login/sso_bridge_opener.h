#pragma once

#include "app/plugins/sso_bridge/sso_bridge_request.h"
#include "app/plugins/sso_bridge/sso_bridge_result.h"

#include <QCoroTask>

#include <optional>

namespace vandrel::screens {

// Pushes the single-sign-on screen over the page and awaits its result; tests answer with a script.
class SsoBridgeOpener {
public:
    virtual ~SsoBridgeOpener() = default;

    // None when the screen ended without a result.
    virtual QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> openSsoBridge(
        app_plugins::SsoBridgeRequest request)
        = 0;
};

} // namespace vandrel::screens
