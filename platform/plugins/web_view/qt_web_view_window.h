#pragma once

#include "platform/plugins/web_view/web_view_window.h"

#include <QPointer>

#include <memory>

class QWebEngineProfile;
class QWidget;

namespace vandrel::platform {

class WebViewPage;

// The web-view window on QtWebEngine: its own top-level window with an off-the-record profile, so
// no cookie or cache of one sign-in outlives the window.
class QtWebViewWindow : public WebViewWindow {
    Q_OBJECT
public:
    explicit QtWebViewWindow(const QString& title, QWidget* besideWindow = nullptr);
    ~QtWebViewWindow() override;

    void launch(const QUrl& url) override;
    void close() override;
    QCoro::Task<QString> evaluateJavaScript(QString script) override;
    QUrl currentUrl() const override;

    QWidget* window() const;

private:
    void windowClosed();

    std::unique_ptr<QWebEngineProfile> m_profile;
    QPointer<QWidget> m_window;
    QPointer<WebViewPage> m_page;
    bool m_closed = false;
};

} // namespace vandrel::platform
