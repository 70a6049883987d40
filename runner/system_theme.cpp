/*
 * Reads the current user's app theme setting and asks DWM to draw the given window's title bar
 * dark when that setting is 0, or in the normal light style otherwise.
 */
#include "system_theme.h"

namespace {

constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

} // namespace

void ApplySystemTheme(HWND window)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS result
        = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (result != ERROR_SUCCESS) {
        return;
    }
    // Any nonzero value counts as light, and FALSE is still sent then, so a later call after the
    // user switches back to light undoes an earlier dark title bar.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}
