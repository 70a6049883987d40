#pragma once

#include "platform/engine/event_channel.h"
#include "platform/engine/plugin_registrar.h"
#include "platform/win32/windows_api.h"

#include <memory>
#include <optional>

namespace power_monitor_plugin {

// Forwards the power-setting notifications that reach the runner's window to the application. It
// registers for none itself: the application registers the settings it wants.
class PowerMonitorPlugin : public vandrel::engine::Plugin {
public:
    static void RegisterWithRegistrar(vandrel::engine::PluginRegistrar* registrar);

    PowerMonitorPlugin(
        vandrel::engine::PluginRegistrar* registrar, std::unique_ptr<vandrel::engine::EventSink>& eventSink);
    ~PowerMonitorPlugin() override;
    PowerMonitorPlugin(const PowerMonitorPlugin&) = delete;
    PowerMonitorPlugin& operator=(const PowerMonitorPlugin&) = delete;

private:
    std::optional<LRESULT> HandleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    vandrel::engine::PluginRegistrar* m_registrar;
    std::unique_ptr<vandrel::engine::EventSink>& m_eventSink;
    int m_windowProcId = 0;
};

} // namespace power_monitor_plugin
