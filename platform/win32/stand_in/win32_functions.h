#pragma once

// Calls of the Windows API subset. Windows' names and signatures, so that the runner and the native
// plug-ins compile unchanged against the real headers; the behaviour is documented where the
// stand-in has to choose what the desktop it runs on means by the call.

#include "platform/win32/stand_in/win32_types.h"

#include <cstdio>

#if defined(__GNUC__)
#define VANDREL_WIN32_API __attribute__((visibility("default")))
#else
#define VANDREL_WIN32_API
#endif

extern "C" {

// The program's entry point, defined by the runner; the stand-in's main() starts Qt and calls it.
int wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

VANDREL_WIN32_API DWORD GetLastError();
VANDREL_WIN32_API void SetLastError(DWORD error);

// Modules.
VANDREL_WIN32_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
VANDREL_WIN32_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// Only "User32.dll" is known; its one export is "EnableNonClientDpiScaling".
VANDREL_WIN32_API HMODULE LoadLibraryA(LPCSTR fileName);
VANDREL_WIN32_API BOOL FreeLibrary(HMODULE module);
VANDREL_WIN32_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
VANDREL_WIN32_API HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
VANDREL_WIN32_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);

// Window classes and windows. A top-level window is a top-level Qt widget; coordinates and sizes
// are physical pixels, as a per-monitor DPI aware program sees them.
VANDREL_WIN32_API ATOM RegisterClassW(const WNDCLASSW* windowClass);
VANDREL_WIN32_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
VANDREL_WIN32_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
VANDREL_WIN32_API BOOL DestroyWindow(HWND window);
VANDREL_WIN32_API BOOL IsWindow(HWND window);
VANDREL_WIN32_API BOOL IsWindowVisible(HWND window);
VANDREL_WIN32_API BOOL ShowWindow(HWND window, int command);
VANDREL_WIN32_API BOOL GetClientRect(HWND window, RECT* rect);
VANDREL_WIN32_API BOOL GetWindowRect(HWND window, RECT* rect);
VANDREL_WIN32_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
VANDREL_WIN32_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
VANDREL_WIN32_API HWND SetParent(HWND child, HWND newParent);
VANDREL_WIN32_API HWND GetParent(HWND window);
VANDREL_WIN32_API HWND SetFocus(HWND window);
VANDREL_WIN32_API HWND GetFocus();
VANDREL_WIN32_API HWND GetForegroundWindow();
VANDREL_WIN32_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
VANDREL_WIN32_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
VANDREL_WIN32_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VANDREL_WIN32_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VANDREL_WIN32_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VANDREL_WIN32_API void PostQuitMessage(int exitCode);
// Runs the Qt event loop until a message is posted; QCoreApplication::exit(code) arrives as
// WM_QUIT with that code.
VANDREL_WIN32_API BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax);
VANDREL_WIN32_API BOOL TranslateMessage(const MSG* message);
VANDREL_WIN32_API LRESULT DispatchMessageW(const MSG* message);
VANDREL_WIN32_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);
VANDREL_WIN32_API HMONITOR MonitorFromWindow(HWND window, DWORD flags);

// DWM: attributes are kept per window and can be read back.
VANDREL_WIN32_API HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size);
VANDREL_WIN32_API HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size);

// Registry: read from the file named by VANDREL_REGISTRY_FILE (the .reg text format) when set;
// otherwise only the theme value is known, from the desktop's colour-scheme preference.
VANDREL_WIN32_API LSTATUS RegGetValueW(
    HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, LPDWORD type, PVOID data, LPDWORD dataSize);

// Console: the parent's console is the terminal the program inherited; a console of its own is the
// controlling terminal, when there is one.
VANDREL_WIN32_API BOOL AttachConsole(DWORD processId);
VANDREL_WIN32_API BOOL AllocConsole();
VANDREL_WIN32_API BOOL IsDebuggerPresent();
// "CONOUT$" names the console; any other name is an ordinary file.
VANDREL_WIN32_API errno_t freopen_s(FILE** result, const char* fileName, const char* mode, FILE* stream);
VANDREL_WIN32_API int _dup2(int from, int to);
VANDREL_WIN32_API int _fileno(FILE* stream);

// COM.
VANDREL_WIN32_API HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
VANDREL_WIN32_API void CoUninitialize();
VANDREL_WIN32_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
VANDREL_WIN32_API HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
VANDREL_WIN32_API HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
VANDREL_WIN32_API void CoTaskMemFree(LPVOID memory);

// Strings and the command line.
VANDREL_WIN32_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideLength, LPSTR multiByte,
    int multiByteSize, LPCCH defaultChar, LPBOOL usedDefaultChar);
VANDREL_WIN32_API int MultiByteToWideChar(
    UINT codePage, DWORD flags, LPCCH multiByte, int multiByteLength, LPWSTR wide, int wideSize);
VANDREL_WIN32_API LPWSTR GetCommandLineW();
VANDREL_WIN32_API LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount);
VANDREL_WIN32_API HLOCAL LocalFree(HLOCAL memory);

// Power-setting notifications, fed from the session bus (screen saver), logind's idle hint and the
// test hook in qt_bridge.h.
VANDREL_WIN32_API HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE recipient, LPCGUID setting, DWORD flags);
VANDREL_WIN32_API BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY handle);

// Versions: the emulated Windows version comes from VANDREL_WINDOWS_VERSION ("major.minor" or
// "major.minor.servicepack"), 10.0 by default.
VANDREL_WIN32_API ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition);
VANDREL_WIN32_API BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* versionInfo, DWORD typeMask, DWORDLONG conditionMask);

// Disk space, from statvfs.
VANDREL_WIN32_API BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeBytesAvailableToCaller,
    PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes);

} // extern "C"

inline bool IsWindowsVersionOrGreater(WORD major, WORD minor, WORD servicePack)
{
    OSVERSIONINFOEXW info {};
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    info.wServicePackMajor = servicePack;
    const auto mask
        = VerSetConditionMask(VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL),
                                  VER_MINORVERSION, VER_GREATER_EQUAL),
            VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

inline bool IsWindows7OrGreater()
{
    return IsWindowsVersionOrGreater(HIBYTE(_WIN32_WINNT_WIN7), LOBYTE(_WIN32_WINNT_WIN7), 0);
}
inline bool IsWindows8OrGreater()
{
    return IsWindowsVersionOrGreater(HIBYTE(_WIN32_WINNT_WIN8), LOBYTE(_WIN32_WINNT_WIN8), 0);
}
inline bool IsWindows10OrGreater()
{
    return IsWindowsVersionOrGreater(HIBYTE(_WIN32_WINNT_WIN10), LOBYTE(_WIN32_WINNT_WIN10), 0);
}
