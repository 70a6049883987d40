#pragma once

#include "platform/plugins/keep_awake/keep_awake.h"
#include "platform/plugins/window_manager/window_manager.h"

#include <vector>

namespace vandrel::test_support {

// Records window-manager and keep-awake calls as counters and lists, so tests can check how the
// window was prepared and shown.
class FakeWindowManager : public platform::WindowManager {
public:
    QCoro::Task<void> ensureInitialized() override
    {
        ++initialized;
        co_return;
    }
    void waitUntilReadyToShow(const platform::WindowOptions& o, std::function<void()> whenReady) override
    {
        options.push_back(o);
        // Only the last callback is kept. The test calls `ready` itself to simulate the window
        // becoming ready to show.
        ready = std::move(whenReady);
    }
    void show() override { ++shown; }
    void focus() override { ++focused; }

    int initialized = 0;
    int shown = 0;
    int focused = 0;
    std::vector<platform::WindowOptions> options;
    std::function<void()> ready;
};

class FakeKeepAwake : public platform::KeepAwake {
public:
    void enable(bool enabled) override { calls.push_back(enabled); }
    std::vector<bool> calls;
};

} // namespace vandrel::test_support
