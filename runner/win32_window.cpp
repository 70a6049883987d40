/*
 * A top-level Win32 window whose native messages are routed back to its C++ object.
 * CreateNativeWindow registers the shared window class on demand and passes this to
 * CreateWindowExW. WindowProcedure stores that pointer in GWLP_USERDATA at WM_NCCREATE and sends
 * every later message to the virtual HandleMessage. Subclasses hook creation and teardown through
 * AfterCreate and BeforeDestroy. A count of live objects, shared by all instances, decides when
 * the class is unregistered, and the one child given to AttachChild is kept filling the client
 * area and given focus.
 */
#include "win32_window.h"

#include "platform/engine/engine.h"
#include "platform/engine/runner_window.h"
#include "system_theme.h"

namespace {

constexpr int kIconResource = 101;

using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);

// Title bar and borders follow the monitor's DPI where Windows offers it (Windows 10 1607 on).
void EnableFullDpiSupportIfAvailable(HWND window)
{
    // Looked up at run time, so the program still starts where User32 lacks this export;
    // LoadLibraryA on an already loaded module only raises its reference count, which FreeLibrary
    // lowers again.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (user32 == nullptr) {
        return;
    }
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) {
        enable(window);
    }
    FreeLibrary(user32);
}

int Scale(unsigned int source, double scale)
{
    // Truncates toward zero: 1025 logical pixels at 120 DPI (scale 1.25) give 1281.
    return static_cast<int>(source * scale);
}

} // namespace

// Counts live Win32Window objects, not native windows.
int Win32Window::s_activeWindowCount = 0;
bool Win32Window::s_classRegistered = false;

Win32Window::Win32Window()
{
    ++s_activeWindowCount;
}

Win32Window::~Win32Window()
{
    // Decremented before DestroyNativeWindow so that the last object's destruction sees 0 and
    // unregisters the class; BeforeDestroy called from here runs the base version, since the
    // derived part is already gone.
    --s_activeWindowCount;
    DestroyNativeWindow();
}

int Win32Window::ActiveWindowCount()
{
    return s_activeWindowCount;
}

void Win32Window::RegisterWindowClass()
{
    if (s_classRegistered) {
        return;
    }
    WNDCLASSW windowClass {};
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = vandrel::engine::kRunnerWindowClassName;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpfnWndProc = WindowProcedure;
    RegisterClassW(&windowClass);
    s_classRegistered = true;
}

void Win32Window::UnregisterWindowClass()
{
    if (!s_classRegistered) {
        return;
    }
    UnregisterClassW(vandrel::engine::kRunnerWindowClassName, nullptr);
    s_classRegistered = false;
}

bool Win32Window::CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size)
{
    // Calling it again replaces any earlier window; the class is not unregistered here, because
    // this live object keeps the count above 0.
    DestroyNativeWindow();
    RegisterWindowClass();

    const POINT target { static_cast<LONG>(origin.x), static_cast<LONG>(origin.y) };
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // For example, 144 DPI gives a scale of 1.5, turning a 960 x 540 request into 1440 x 810
    // physical pixels.
    const double scale = vandrel::engine::GetDpiForMonitor(monitor) / 96.0;

    // Without WS_VISIBLE the window stays hidden until ShowNormal; m_windowHandle is already set
    // during WM_NCCREATE, before this call returns, so AfterCreate can use it.
    HWND window = CreateWindowExW(0, vandrel::engine::kRunnerWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
        Scale(origin.x, scale), Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr,
        nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        return false;
    }
    ApplySystemTheme(window);
    return AfterCreate();
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    // Messages that arrive before WM_NCCREATE find no pointer in GWLP_USERDATA and go straight to
    // DefWindowProcW. WM_NCCREATE itself also falls through to it, so creation goes on as normal.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        EnableFullDpiSupportIfAvailable(window);
        if (auto* that = static_cast<Win32Window*>(create->lpCreateParams)) {
            that->m_windowHandle = window;
        }
    } else if (Win32Window* that = FromHandle(window)) {
        return that->HandleMessage(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first so that the DestroyNativeWindow call below does not call DestroyWindow on
        // a window already being destroyed.
        m_windowHandle = nullptr;
        DestroyNativeWindow();
        if (m_quitOnClose) {
            PostQuitMessage(0);
        }
        return 0;

    case WM_DPICHANGED: {
        // lParam holds the rectangle Windows suggests for the new DPI, already in physical pixels.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE: {
        if (m_childContent != nullptr) {
            const RECT frame = ClientArea();
            MoveWindow(m_childContent, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    }

    case WM_ACTIVATE:
        if (m_childContent != nullptr) {
            SetFocus(m_childContent);
        }
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    }
    // The window's own handle: after WM_DESTROY the stored one is already cleared.
    return DefWindowProcW(window, message, wParam, lParam);
}

void Win32Window::DestroyNativeWindow()
{
    BeforeDestroy();
    if (m_windowHandle != nullptr) {
        HWND window = m_windowHandle;
        // Cleared before DestroyWindow so that the WM_DESTROY this triggers finds no handle and
        // does not destroy the window twice.
        m_windowHandle = nullptr;
        DestroyWindow(window);
    }
    if (s_activeWindowCount == 0) {
        UnregisterWindowClass();
    }
}

Win32Window* Win32Window::FromHandle(HWND window) noexcept
{
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::AttachChild(HWND content)
{
    m_childContent = content;
    SetParent(content, m_windowHandle);
    const RECT frame = ClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(m_childContent);
}

RECT Win32Window::ClientArea()
{
    RECT frame {};
    // Client coordinates, so left and top are 0; with no window the call fails and the rectangle
    // stays all zero.
    GetClientRect(m_windowHandle, &frame);
    return frame;
}

HWND Win32Window::GetHandle() const
{
    return m_windowHandle;
}

void Win32Window::SetExitOnClose(bool quitOnClose)
{
    m_quitOnClose = quitOnClose;
}

bool Win32Window::ShowNormal()
{
    return ShowWindow(m_windowHandle, SW_SHOWNORMAL) != FALSE;
}

bool Win32Window::AfterCreate()
{
    return true;
}

void Win32Window::BeforeDestroy() { }
