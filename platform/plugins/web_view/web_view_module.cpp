// The one export of the web-view module, which the program loads only when a sign-in opens its
// window (see WebViewLoader).

#include "platform/plugins/web_view/qt_web_view_window.h"

extern "C" __attribute__((visibility("default"))) vandrel::platform::WebViewWindow* vandrel_web_view_create(
    const QString& title, QWidget* besideWindow)
{
    return new vandrel::platform::QtWebViewWindow(title, besideWindow);
}
