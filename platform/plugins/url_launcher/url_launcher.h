#pragma once

#include <QUrl>

namespace vandrel::platform {

// Opens an address with the desktop's default handler, outside the application.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when no handler took it.
    virtual bool launchUrl(const QUrl& url) = 0;
};

} // namespace vandrel::platform
