#pragma once

// The Qt side of the Windows API stand-in: what the engine layer and the tests need beyond the
// Windows calls themselves.

#include "platform/win32/windows_api.h"

#include <QString>

class QScreen;
class QWidget;

namespace vandrel::win32 {

// The handle of a widget; a widget that was not created through CreateWindowExW (the engine's
// view, a window of the application) gets one on first use, with the given style.
HWND handleForWidget(QWidget* widget, DWORD style = 0);
// The widget behind a handle; null for an unknown or destroyed window.
QWidget* widgetForHandle(HWND window);
QScreen* screenForMonitor(HMONITOR monitor);

// Appends a line to the file named by VANDREL_WIN32_TRACE, when set: the calls and messages that
// tests of the real program observe from outside.
void trace(const QString& line);

// From here on SIGTERM, SIGHUP and SIGINT close the program's top-level windows (WM_CLOSE), so that
// the program ends as when the user closes its window, instead of on the spot. The stand-in's
// main() calls it once the application object exists.
void closeWindowsOnTerminationRequests();

// Test hook: delivers a power-setting change to every window registered for the setting, as
// Windows does when the setting changes.
void broadcastPowerSetting(const GUID& setting, DWORD value);

} // namespace vandrel::win32
