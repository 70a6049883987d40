#include "app/plugins/sso_bridge/sso_bridge_utils.h"

namespace vandrel::app_plugins {

std::optional<TitleBarRun> SsoBridgeUtils::parseTitleBarArguments(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.first() != QLatin1String("web_view_title_bar") || arguments.size() < 2) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = arguments.at(1).toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    TitleBarRun run;
    run.webViewId = id;
    if (arguments.size() > 2) {
        run.titleBarInset = arguments.at(2).toInt(&ok);
        if (!ok) {
            run.titleBarInset = 0;
        }
    }
    return run;
}

bool SsoBridgeUtils::runDesktopWebViewTitleBarWidget(const QStringList& arguments)
{
    const auto run = parseTitleBarArguments(arguments);
    if (!run) {
        return false;
    }
    // The title-bar window itself belongs to the web-view window plug-in; this run only has to
    // stay out of the main application's start-up.
    return true;
}

} // namespace vandrel::app_plugins
