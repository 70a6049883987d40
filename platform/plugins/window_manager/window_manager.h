#pragma once

#include "platform/plugins/window_manager/window_options.h"

#include <QCoroTask>

#include <functional>

namespace vandrel::platform {

// Control of the application's top-level window (the one the host created for the engine view).
class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual QCoro::Task<void> ensureInitialized() = 0;
    // Applies the options, then calls whenReady once the window can be shown (from the event loop).
    virtual void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> whenReady) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
};

} // namespace vandrel::platform
