#pragma once

#include "platform/engine/binary_messenger.h"
#include "platform/engine/plugin_registrar.h"
#include "platform/win32/windows_api.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vandrel::engine {

// The UI engine: its messenger, its plug-in registrars and its frames.
class Engine {
public:
    virtual ~Engine() = default;

    // An engine without a view (tests); it becomes the engine that the application side talks to.
    static std::unique_ptr<Engine> Create();

    virtual BinaryMessenger* Messenger() = 0;
    // One registrar per name, created on first request.
    virtual PluginRegistrar* GetRegistrarForPlugin(const std::string& name) = 0;
    virtual void ReloadSystemFonts() = 0;
    // Called once, after the next frame has been drawn.
    virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
    // Offers a top-level window message to the plug-ins' delegates, in registration order.
    virtual std::optional<LRESULT> ProcessTopLevelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The DPI of a monitor (96 at 100 %).
int GetDpiForMonitor(HMONITOR monitor);
// Makes the engine's own output follow the process's standard streams after they were reopened.
void ResyncOutputStreams();

} // namespace vandrel::engine
