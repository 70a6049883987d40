/*
 * Manages one Qt window that is found lazily. window() falls back to the host window whenever the
 * held pointer is null, so a window that was deleted or not yet created is looked up again on the
 * next call. Showing, focusing and applying options do nothing while no window is found.
 */
#include "platform/plugins/window_manager/qt_window_manager.h"

#include "platform/plugins/window_manager/host_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace vandrel::platform {

QtWindowManager::QtWindowManager(QWidget* window)
    : m_window(window)
{
}

QWidget* QtWindowManager::window()
{
    if (m_window.isNull()) {
        m_window = findHostWindow();
    }
    return m_window.data();
}

QCoro::Task<void> QtWindowManager::ensureInitialized()
{
    // Only resolves the window; the task completes without suspending.
    window();
    co_return;
}

void QtWindowManager::waitUntilReadyToShow(const WindowOptions& options, std::function<void()> whenReady)
{
    if (auto* w = window()) {
        if (options.title) {
            w->setWindowTitle(*options.title);
        }
        if (options.minimumSize) {
            w->setMinimumSize(*options.minimumSize);
        }
        if (options.maximumSize) {
            w->setMaximumSize(*options.maximumSize);
        }
        if (options.size) {
            w->resize(*options.size);
        }
        // Centres the frame, title bar included, on the screen's available area, which leaves out
        // areas reserved by the desktop. The window's own screen is used, falling back to the
        // primary one.
        if (options.center) {
            const auto* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
            if (screen != nullptr) {
                auto frame = w->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                w->move(frame.topLeft());
            }
        }
    }
    // Runs on a later event-loop turn even when no window was found, so the caller never sees it
    // run inside this call.
    if (whenReady) {
        QTimer::singleShot(0, [whenReady = std::move(whenReady)] { whenReady(); });
    }
}

void QtWindowManager::show()
{
    if (auto* w = window()) {
        w->show();
    }
}

void QtWindowManager::focus()
{
    if (auto* w = window()) {
        w->raise();
        w->activateWindow();
    }
}

} // namespace vandrel::platform
