#pragma once

#include "platform/plugins/url_launcher/url_launcher.h"

namespace vandrel::platform {

// The desktop's handler through QDesktopServices.
class QtUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> launchUrl(QUrl url) override;
};

} // namespace vandrel::platform
