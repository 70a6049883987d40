/*
 * Launcher that opens only http and https addresses through QDesktopServices.
 */
#pragma once

#include "platform/plugins/url_launcher/url_launcher.h"

namespace vandrel::platform {

class DesktopUrlLauncher : public UrlLauncher {
public:
    bool launchUrl(const QUrl& url) override;
};

} // namespace vandrel::platform
