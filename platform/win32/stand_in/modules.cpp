// Modules, resources and the one User32 export the runner looks up at run time.

#include "platform/win32/qt_bridge.h"
#include "platform/win32/stand_in/window_table.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {

// Distinct non-null values for the handles that only need identity here.
unsigned char g_executable;
unsigned char g_user32;
unsigned char g_icon;
unsigned char g_cursor;

BOOL enableNonClientDpiScaling(HWND window)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Title bar and borders belong to the desktop's window manager here, which scales them itself.
    vandrel::win32::trace(QStringLiteral("EnableNonClientDpiScaling"));
    return TRUE;
}

} // namespace

extern "C" {

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (moduleName == nullptr) {
        return reinterpret_cast<HMODULE>(&g_executable);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    if (module != nullptr && module != reinterpret_cast<HMODULE>(&g_executable)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    char path[4096];
    const auto length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0 || fileName == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring wide = QString::fromUtf8(path, length).toStdWString();
    const DWORD copied = static_cast<DWORD>(std::min<std::size_t>(wide.size(), size - 1));
    std::wmemcpy(fileName, wide.data(), copied);
    fileName[copied] = L'\0';
    if (copied < wide.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return copied;
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (fileName != nullptr && strcasecmp(fileName, "User32.dll") == 0) {
        return reinterpret_cast<HMODULE>(&g_user32);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    return module != nullptr ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (module == reinterpret_cast<HMODULE>(&g_user32) && procName != nullptr
        && std::strcmp(procName, "EnableNonClientDpiScaling") == 0) {
        // Through void*, as Windows hands out every export: the caller casts it to the real type.
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&enableNonClientDpiScaling));
    }
    SetLastError(127L);
    return nullptr;
}

HICON LoadIconW(HINSTANCE, LPCWSTR)
{
    return reinterpret_cast<HICON>(&g_icon);
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR)
{
    return reinterpret_cast<HCURSOR>(&g_cursor);
}

} // extern "C"
