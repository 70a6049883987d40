#include "platform/plugins/url_launcher/desktop_url_launcher.h"

#include <QDesktopServices>

namespace vandrel::platform {

bool DesktopUrlLauncher::launchUrl(const QUrl& url)
{
    // Only web addresses: a file or scheme handler is not ours to start.
    if (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http")) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace vandrel::platform
