#pragma once

#include <QCoroTask>
#include <QUrl>

namespace vandrel::platform {

// Opens an address with the desktop's default handler (a browser for web pages, the archive tool for
// a local archive). The program never runs what it opens itself.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // True when the desktop accepted the address.
    virtual QCoro::Task<bool> launchUrl(QUrl url) = 0;
};

} // namespace vandrel::platform
