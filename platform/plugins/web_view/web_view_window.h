#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace vandrel::platform {

// A web page in a top-level window of its own, beside the application's window. The owner decides
// about every navigation before it happens and hears when a page has loaded or the window closed.
class WebViewWindow : public QObject {
    Q_OBJECT
public:
    // Asked for every navigation of the window, redirects included, with the address as requested
    // (fragment kept); returning true cancels it, so nothing of that address loads.
    using UrlRequestHandler = std::function<bool(const QUrl& url, bool isMainFrame)>;

    ~WebViewWindow() override = default;

    void setUrlRequestHandler(UrlRequestHandler handler) { m_urlRequestHandler = std::move(handler); }

    // Shows the window and opens the address in it.
    virtual void launch(const QUrl& url) = 0;
    // Stops loading and closes the window; closed() follows once.
    virtual void close() = 0;
    // The script's result as text; empty when it gives none or fails.
    virtual QCoro::Task<QString> evaluateJavaScript(QString script) = 0;
    virtual QUrl currentUrl() const = 0;

signals:
    // A main-frame navigation ended; ok is false when the page did not load.
    void navigationFinished(const QUrl& url, bool ok);
    void closed();

protected:
    bool askUrlRequest(const QUrl& url, bool isMainFrame) const
    {
        return m_urlRequestHandler ? m_urlRequestHandler(url, isMainFrame) : false;
    }

private:
    UrlRequestHandler m_urlRequestHandler;
};

} // namespace vandrel::platform
