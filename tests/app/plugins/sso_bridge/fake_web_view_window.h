#pragma once

#include "platform/plugins/web_view/web_view_window.h"

#include <QMetaObject>

namespace vandrel::sso_tests {

// A web-view window the test drives: each navigation is offered to the owner first, as the real
// window does, and a page that is let through "loads" with the body the test gave it.
class FakeWebViewWindow : public platform::WebViewWindow {
public:
    void launch(const QUrl& url) override
    {
        launched = url;
        m_current = url;
    }

    void close() override
    {
        if (isClosed) {
            return;
        }
        isClosed = true;
        QMetaObject::invokeMethod(
            this, [this] { emit closed(); }, Qt::QueuedConnection);
    }

    QCoro::Task<QString> evaluateJavaScript(QString) override
    {
        ++scriptRuns;
        co_return body;
    }

    QUrl currentUrl() const override { return m_current; }

    // True when the page loaded, false when the owner cancelled the navigation.
    bool navigate(const QUrl& url, bool isMainFrame = true)
    {
        if (isClosed || askUrlRequest(url, isMainFrame)) {
            return false;
        }
        m_current = url;
        emit navigationFinished(url, true);
        return true;
    }

    // The two halves of a navigation, for a test that puts other events between them: the owner is
    // asked (true: it cancelled the navigation), and later the page has loaded, or failed to.
    bool request(const QUrl& url, bool isMainFrame = true) { return isClosed || askUrlRequest(url, isMainFrame); }
    void loaded(const QUrl& url, bool ok = true)
    {
        m_current = url;
        emit navigationFinished(url, ok);
    }

    QUrl launched;
    QString body;
    bool isClosed = false;
    int scriptRuns = 0;

private:
    QUrl m_current;
};

} // namespace vandrel::sso_tests
