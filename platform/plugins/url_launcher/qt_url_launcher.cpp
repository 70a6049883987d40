/*
 * Hands a valid address of any scheme to QDesktopServices; an invalid one yields false without
 * calling it.
 */
#include "platform/plugins/url_launcher/qt_url_launcher.h"

#include <QDesktopServices>

namespace vandrel::platform {

QCoro::Task<bool> QtUrlLauncher::launchUrl(QUrl url)
{
    co_return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace vandrel::platform
