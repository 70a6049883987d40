#include "host_window.h"
#include "platform/win32/windows_api.h"
#include "utils.h"

#include <cstdlib>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    // Started from a console, output goes there; under a debugger without one, a console opens.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        OpenDebugConsole();
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    vandrel::engine::EngineProject project(L"data");
    project.SetEntryPointArguments(CollectArguments());

    HostWindow window(project);
    if (!window.CreateNativeWindow(L"Vandrel Capture", Win32Window::Point(10, 10), Win32Window::Size(1280, 720))) {
        return EXIT_FAILURE;
    }
    window.SetExitOnClose(true);

    MSG message {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    // The quit message's code: 0 when the window was closed, the application's code when it ended
    // the program itself (a start-up that failed).
    return static_cast<int>(message.wParam);
}
