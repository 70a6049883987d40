#pragma once

#include "platform/plugins/window_manager/window_manager.h"

#include <QPointer>
#include <QWidget>

namespace vandrel::platform {

// Window manager over the host's top-level Qt window.
class QtWindowManager : public WindowManager {
public:
    // window: the window to manage; null means the host window, looked up when first needed.
    explicit QtWindowManager(QWidget* window = nullptr);

    QCoro::Task<void> ensureInitialized() override;
    void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> whenReady) override;
    void show() override;
    void focus() override;

private:
    QWidget* window();

    QPointer<QWidget> m_window;
};

} // namespace vandrel::platform
