#pragma once

#include "platform/win32/stand_in/win32_types.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;

// A window of the stand-in: a widget, its class's procedure and what Windows keeps per window.
struct HWND__ {
    QPointer<QWidget> widget;
    std::wstring className;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    LONG_PTR userData = 0;
    bool ownsWidget = false;
    bool destroying = false;
    bool destroyed = false;
    std::map<DWORD, std::vector<unsigned char>> dwmAttributes;
    QObject* eventFilter = nullptr;
};

namespace vandrel::win32 {

// Every window, class and posted message of the process (the stand-in's USER32 state).
class WindowTable {
public:
    static WindowTable& instance();

    std::map<std::wstring, WNDCLASSW> classes; // keyed by the lower-cased class name
    std::vector<std::unique_ptr<HWND__>> windows;
    std::deque<MSG> posted;
    QEventLoop* waitingLoop = nullptr;

    HWND find(const QWidget* widget) const;
    bool isLive(HWND window) const;
    std::vector<HWND> liveTopLevels() const;
    HWND add(std::unique_ptr<HWND__> window);
};

std::wstring lowerCase(const std::wstring& text);
QString toQString(LPCWSTR text);
std::wstring toWide(const QString& text);
// The factor between a window's logical (Qt) and physical pixels.
double scaleOf(const QWidget* widget);
// Sends a message to a window's procedure; 0 when the window has none.
LRESULT deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Starts the theme watchers once (registry override file, desktop colour-scheme changes).
void watchThemeChanges();

} // namespace vandrel::win32
