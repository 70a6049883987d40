#pragma once

#include "platform/engine/binary_messenger.h"
#include "platform/win32/windows_api.h"

#include <functional>
#include <memory>
#include <optional>

namespace vandrel::engine {

class Plugin {
public:
    virtual ~Plugin() = default;
};

// Sees every message of the top-level window before the runner does; an answer ends the message's
// handling with that result.
using WindowProcDelegate
    = std::function<std::optional<LRESULT>(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;

// What the engine gives one plug-in (by name): the messenger, ownership of its objects and the
// top-level window's messages.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;

    virtual BinaryMessenger* Messenger() = 0;
    // The registrar owns the plug-in from now on; it is destroyed with the engine.
    virtual void AddPlugin(std::unique_ptr<Plugin> plugin) = 0;
    // Returns the delegate's id, for UnregisterTopLevelWindowProcDelegate.
    virtual int RegisterTopLevelWindowProcDelegate(WindowProcDelegate delegate) = 0;
    virtual void UnregisterTopLevelWindowProcDelegate(int id) = 0;
};

} // namespace vandrel::engine
