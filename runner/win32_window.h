#pragma once

#include "platform/win32/windows_api.h"

#include <string>

// A native top-level window whose messages go to HandleMessage; it keeps one child (the content)
// filling its client area.
class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
        Point(unsigned int x, unsigned int y)
            : x(x)
            , y(y)
        {
        }
    };
    struct Size {
        unsigned int width;
        unsigned int height;
        Size(unsigned int width, unsigned int height)
            : width(width)
            , height(height)
        {
        }
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden, with origin and size in logical pixels scaled by the DPI of the
    // monitor nearest to the origin. False when it cannot be created or AfterCreate refuses.
    bool CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size);
    void DestroyNativeWindow();
    RECT ClientArea();
    void AttachChild(HWND content);
    void SetExitOnClose(bool quitOnClose);
    // Returns whether the window was visible before.
    bool ShowNormal();
    HWND GetHandle() const;

    // The number of live window objects.
    static int ActiveWindowCount();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    static Win32Window* FromHandle(HWND window) noexcept;
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    bool m_quitOnClose = false;
    HWND m_windowHandle = nullptr;
    HWND m_childContent = nullptr;

    static int s_activeWindowCount;
    static bool s_classRegistered;
};
