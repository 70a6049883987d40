#pragma once

// Types and constants of the Windows API subset, with Windows' sizes (DWORD and LONG are 32 bits)
// and Windows' values, so that code written against the real headers means the same here.
// WCHAR is the platform's wchar_t; the conversion calls interpret it in the platform's width.

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using UCHAR = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORDLONG = std::uint64_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = LONG;
using LSTATUS = LONG;
using ATOM = WORD;
using WCHAR = wchar_t;
using CHAR = char;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPCCH = const char*;
using LPCWCH = const WCHAR*;
using LPBOOL = BOOL*;
using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using HANDLE = void*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using errno_t = int;

// Each handle kind is a distinct pointer type, so an HWND cannot be passed where an HICON is
// wanted without a cast.
#define DECLARE_STAND_IN_HANDLE(name)                                                                                  \
    struct name##__;                                                                                                   \
    using name = name##__*
DECLARE_STAND_IN_HANDLE(HWND);
DECLARE_STAND_IN_HANDLE(HINSTANCE);
DECLARE_STAND_IN_HANDLE(HMONITOR);
DECLARE_STAND_IN_HANDLE(HICON);
DECLARE_STAND_IN_HANDLE(HBRUSH);
DECLARE_STAND_IN_HANDLE(HMENU);
DECLARE_STAND_IN_HANDLE(HKEY);
#undef DECLARE_STAND_IN_HANDLE
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HPOWERNOTIFY = PVOID;
using HLOCAL = HANDLE;

using FARPROC = LONG_PTR (*)();
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

#define WINAPI
#define CALLBACK
#define APIENTRY
// STDAPI gives a C-linkage function returning HRESULT; WINAPI, CALLBACK and APIENTRY expand to
// nothing.
#define STDAPI extern "C" HRESULT

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// The record a posted message waits in; WindowTable keeps a queue of them.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// RegisterClassW keeps a copy with lpszClassName cleared, since the lower-cased name is the
// table's key; CreateWindowExW takes lpfnWndProc from it.
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// The cy, cx, y, x order follows Windows' layout. CreateWindowExW fills it by field name and
// passes one pointer to both WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using CLSID = GUID;
using IID = GUID;
using LPGUID = GUID*;
using LPCGUID = const GUID*;
using LPCLSID = CLSID*;
using LPIID = IID*;
#define REFGUID const GUID&
#define REFCLSID const CLSID&
#define REFIID const IID&

// Two GUIDs are equal only when all 16 bytes match, compared field by field.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}
inline BOOL IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b ? TRUE : FALSE;
}

struct POWERBROADCAST_SETTING {
    GUID PowerSetting;
    DWORD DataLength;
    UCHAR Data[1];
};

// LowPart and HighPart view QuadPart's two 32-bit halves; on a little-endian machine 0x100000002
// reads as HighPart 1, LowPart 2.
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

// VerifyVersionInfoW reads only dwMajorVersion, dwMinorVersion and wServicePackMajor from it.
struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

// LOWORD(0x12345678) is 0x5678 and HIWORD is 0x1234. The cast through DWORD_PTR_STAND_IN lets
// pointers and signed values be split; that alias need only be declared before a macro is used.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR_STAND_IN>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR_STAND_IN>(l) >> 16) & 0xffff))
// These split a _WIN32_WINNT value into major and minor: 0x0601 gives 6 and 1, and 0x0A00 gives 10
// and 0.
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR_STAND_IN>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR_STAND_IN>(w) >> 8) & 0xff))
using DWORD_PTR_STAND_IN = std::uintptr_t;
// The first argument is the low word: MAKELONG(1200, 900) is (900 << 16) | 1200, the lParam of a
// WM_SIZE for 1200 by 900.
#define MAKELONG(a, b)                                                                                                 \
    (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// The WPARAM and LPARAM forms go through DWORD, so a high word of 0x8000 or more never
// sign-extends into a 64-bit parameter.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// A resource number below 0x10000 travels as a pointer value. IS_INTRESOURCE is true when nothing
// is set above the low 16 bits, as for IDC_ARROW.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

// Results and errors.
#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000E)
#define E_HANDLE static_cast<HRESULT>(0x80070006)
#define CO_E_CLASSSTRING static_cast<HRESULT>(0x800401F3)
// An HRESULT fails when it is negative. The E_ and CO_E_ codes have their top bit set and so are
// negative as a 32-bit LONG, while S_FALSE still succeeds.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MORE_DATA 234L
#define ERROR_UNSUPPORTED_TYPE 1630L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_WINDOW_HANDLE 1400L

// Window classes, styles and commands.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define WS_OVERLAPPED 0x00000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// CreateWindowExW shows the widget when this bit is set, and SetParent shows it again after
// reparenting.
#define WS_VISIBLE 0x10000000L
#define WS_CHILD 0x40000000L
// CreateWindowExW leaves the geometry to Qt when x or width equals this value.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define GWLP_USERDATA (-21)
#define GWLP_WNDPROC (-4)
#define IDC_ARROW MAKEINTRESOURCEW(32512)
// These choose MonitorFromPoint's answer for a point that lies on no screen.
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_FONTCHANGE 0x001D
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_POWERBROADCAST 0x0218
#define WM_DPICHANGED 0x02E0
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define SIZE_RESTORED 0
#define PBT_APMSUSPEND 0x0004
#define PBT_APMRESUMESUSPEND 0x0007
#define PBT_APMPOWERSTATUSCHANGE 0x000A
#define PBT_APMRESUMEAUTOMATIC 0x0012
#define PBT_POWERSETTINGCHANGE 0x8013
#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000

// Console, COM, registry, DWM, strings, versions.
#define ATTACH_PARENT_PROCESS (static_cast<DWORD>(-1))
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0
// The predefined keys are fixed integers carried in the HKEY pointer type.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002)))
#define REG_SZ 1
#define REG_DWORD 4
#define RRF_RT_REG_SZ 0x00000002
#define RRF_RT_REG_DWORD 0x00000010
#define CP_UTF8 65001
#define WC_ERR_INVALID_CHARS 0x00000080
#define MB_ERR_INVALID_CHARS 0x00000008
// The minor, major and service-pack bits are positions 0, 1 and 5, so their three-bit conditions
// sit at bits 0, 3 and 15 of a condition mask.
#define VER_MINORVERSION 0x0000001
#define VER_MAJORVERSION 0x0000002
#define VER_BUILDNUMBER 0x0000004
#define VER_SERVICEPACKMINOR 0x0000010
#define VER_SERVICEPACKMAJOR 0x0000020
// Each condition fits in the three bits of a condition-mask slot.
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5
#define ERROR_OLD_WIN_VERSION 1150L
#define _WIN32_WINNT_WIN7 0x0601
#define _WIN32_WINNT_WIN8 0x0602
#define _WIN32_WINNT_WINBLUE 0x0603
#define _WIN32_WINNT_WIN10 0x0A00
