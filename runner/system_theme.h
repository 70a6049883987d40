#pragma once

#include "platform/win32/windows_api.h"

// A dark title bar when the user's Windows theme is dark ("AppsUseLightTheme" is 0); an unreadable
// value leaves the title bar as the system draws it.
void ApplySystemTheme(HWND window);
