#pragma once

#include <QStringList>

#include <optional>

namespace vandrel::app_plugins {

// The single-sign-on web view starts a second run of the program whose arguments are
// "web_view_title_bar", the web-view id and an optional top inset.
struct TitleBarRun {
    qint64 webViewId = 0;
    int titleBarInset = 0;
};

class SsoBridgeUtils {
public:
    static std::optional<TitleBarRun> parseTitleBarArguments(const QStringList& arguments);

    // True when this run is the web view's title bar; the title bar then runs in this process and
    // the caller sets up nothing else.
    static bool runDesktopWebViewTitleBarWidget(const QStringList& arguments);
};

} // namespace vandrel::app_plugins
