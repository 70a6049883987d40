// The message loop: posted messages are queued here, and waiting for one runs Qt's event loop, which
// delivers every other message through the windows' event translators.

#include "platform/win32/qt_bridge.h"
#include "platform/win32/stand_in/window_table.h"

#include <QCoreApplication>
#include <QEventLoop>

using namespace vandrel::win32;

extern "C" {

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& table = WindowTable::instance();
    if (window != nullptr && !table.isLive(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    table.posted.push_back(MSG { window, message, wParam, lParam, 0, POINT { 0, 0 } });
    if (table.waitingLoop != nullptr) {
        table.waitingLoop->exit(0);
    }
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    trace(QStringLiteral("PostQuitMessage code=%1").arg(exitCode));
    PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL GetMessageW(MSG* message, HWND, UINT, UINT)
{
    auto& table = WindowTable::instance();
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    while (table.posted.empty()) {
        if (QCoreApplication::instance() == nullptr) {
            *message = MSG { nullptr, WM_QUIT, 0, 0, 0, POINT { 0, 0 } };
            return FALSE;
        }
        QEventLoop loop;
        table.waitingLoop = &loop;
        const int code = loop.exec();
        table.waitingLoop = nullptr;
        if (table.posted.empty()) {
            // The loop ended without a posted message: the application asked Qt to quit.
            table.posted.push_back(MSG { nullptr, WM_QUIT, static_cast<WPARAM>(code), 0, 0, POINT { 0, 0 } });
        }
    }
    *message = table.posted.front();
    table.posted.pop_front();
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (message == nullptr || message->hwnd == nullptr) {
        return 0;
    }
    return deliver(message->hwnd, message->message, message->wParam, message->lParam);
}

} // extern "C"
