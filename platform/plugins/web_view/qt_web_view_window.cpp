/*
 * Builds the web-view window: a top-level frame holding a QWebEngineView whose page runs on this
 * object's own profile and lets the owner's handler veto each navigation. The frame reports an
 * accepted close through onClose to windowClosed. windowClosed sets m_closed and emits closed()
 * later, from the event loop. Once m_closed is set, navigationFinished is silenced and scripts no
 * longer run. Scripts go through ScriptAwaiter, which suspends the caller until the page answers
 * or a ten-second timer fires. The destructor deletes the window before the profile that its page
 * depends on.
 */
#include "platform/plugins/web_view/qt_web_view_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <coroutine>

namespace vandrel::platform {

namespace {

// Also the size that the placement clamp below keeps on screen.
constexpr QSize kWindowSize(760, 640);
// A script that never answers must not hold its caller for ever.
constexpr int kScriptTimeoutMs = 10000;

// Calls onClose only when the close event stays accepted, so a refused close reports nothing.
class WebViewFrame : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && onClose) {
            onClose();
        }
    }
};

// Awaitable for one runJavaScript call. A page already gone makes await_ready true, so the caller
// gets an empty result without suspending. State is shared with both callbacks, so it outlives
// whichever of them fires after the coroutine has moved on.
struct ScriptAwaiter {
    struct State {
        std::coroutine_handle<> handle;
        QString result;
        bool done = false;
    };

    QPointer<QWebEnginePage> page;
    QString script;
    std::shared_ptr<State> state = std::make_shared<State>();

    bool await_ready() const { return page.isNull(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        state->handle = handle;
        // Resumes once, from the event loop, whichever of the answer and the time-out comes first.
        const auto finish = [state = state](const QString& result) {
            // The later of answer and time-out finds done set and is dropped, so the coroutine
            // resumes only once.
            if (state->done) {
                return;
            }
            state->done = true;
            state->result = result;
            QMetaObject::invokeMethod(
                qApp, [state] { state->handle.resume(); }, Qt::QueuedConnection);
        };
        page->runJavaScript(script, [finish](const QVariant& value) { finish(value.toString()); });
        // A time-out yields the empty string, the same as a script that gives no value.
        QTimer::singleShot(kScriptTimeoutMs, qApp, [finish] { finish(QString()); });
    }

    QString await_resume() const { return state->result; }
};

} // namespace

class WebViewPage : public QWebEnginePage {
public:
    WebViewPage(QWebEngineProfile* profile, std::function<bool(const QUrl&, bool)> ask)
        : QWebEnginePage(profile)
        , m_ask(std::move(ask))
    {
    }

protected:
    // The owner's handler returns true to cancel, while Qt takes true as "go on", so the answer is
    // inverted.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return !m_ask(url, isMainFrame);
    }

private:
    std::function<bool(const QUrl&, bool)> m_ask;
};

QtWebViewWindow::QtWebViewWindow(const QString& title, QWidget* besideWindow)
    : m_profile(std::make_unique<QWebEngineProfile>())
{
    // Deletes itself on close. m_window is a QPointer, so later calls see null and return early.
    auto* frame = new WebViewFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(title);
    frame->resize(kWindowSize);
    frame->onClose = [this] { windowClosed(); };
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QWebEngineView(frame);
    // Parented to the view so it goes with the frame, which the destructor deletes before the
    // profile.
    m_page = new WebViewPage(
        m_profile.get(), [this](const QUrl& url, bool isMainFrame) { return askUrlRequest(url, isMainFrame); });
    m_page->setParent(view);
    view->setPage(m_page);
    layout->addWidget(view);
    // A load that ends after close, or after the page is gone, is not reported.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!m_closed && m_page) {
            emit navigationFinished(m_page->url(), ok);
        }
    });
    // Places the window 16 pixels right of the other window's frame, top edges aligned, then
    // clamps it into that screen's available area. For example, with the usable right edge at
    // 1919, x is at most 1919 - 760 = 1159.
    if (besideWindow != nullptr) {
        const QRect main = besideWindow->frameGeometry();
        QPoint at(main.right() + 16, main.top());
        if (const QScreen* screen = besideWindow->screen()) {
            const QRect available = screen->availableGeometry();
            at.setX(std::max(available.left(), std::min(at.x(), available.right() - kWindowSize.width())));
            at.setY(std::max(available.top(), std::min(at.y(), available.bottom() - kWindowSize.height())));
        }
        frame->move(at);
    }
    m_window = frame;
}

QtWebViewWindow::~QtWebViewWindow()
{
    m_closed = true;
    if (m_window) {
        // Connections and onClose are cut first, so deleting the frame does not call back into
        // this half-destroyed object.
        m_window->disconnect();
        static_cast<WebViewFrame*>(m_window.data())->onClose = nullptr;
        // The page belongs to the profile, which goes with this object: the window goes first.
        delete m_window.data();
    }
}

QWidget* QtWebViewWindow::window() const
{
    return m_window.data();
}

void QtWebViewWindow::launch(const QUrl& url)
{
    // After the frame has closed and deleted itself, launching does nothing.
    if (!m_window || !m_page) {
        return;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_page->load(url);
}

void QtWebViewWindow::close()
{
    if (m_closed || !m_window) {
        return;
    }
    if (m_page) {
        // Any running load stops first. The close that follows reaches windowClosed through the
        // frame, giving one closed().
        m_page->triggerAction(QWebEnginePage::Stop);
    }
    m_window->close();
}

void QtWebViewWindow::windowClosed()
{
    // Guarded so closed() is emitted at most once, and never after the destructor has set
    // m_closed.
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Heard from the event loop, so that whoever closed the window has finished its own step.
    QMetaObject::invokeMethod(
        this, [this] { emit closed(); }, Qt::QueuedConnection);
}

QCoro::Task<QString> QtWebViewWindow::evaluateJavaScript(QString script)
{
    // After close no script runs and the result is empty.
    if (m_closed || !m_page) {
        co_return QString();
    }
    // The page is held weakly, so one deleted before the await gives an empty result.
    ScriptAwaiter awaiter { QPointer<QWebEnginePage>(m_page.data()), std::move(script) };
    co_return co_await awaiter;
}

QUrl QtWebViewWindow::currentUrl() const
{
    return m_page ? m_page->url() : QUrl();
}

} // namespace vandrel::platform
