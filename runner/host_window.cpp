#include "host_window.h"

#include "plugin_registrant.h"

HostWindow::HostWindow(const vandrel::engine::EngineProject& project)
    : m_project(project)
{
}

bool HostWindow::AfterCreate()
{
    if (!Win32Window::AfterCreate()) {
        return false;
    }
    const RECT frame = ClientArea();
    m_viewController = std::make_unique<vandrel::engine::ViewController>(
        frame.right - frame.left, frame.bottom - frame.top, m_project);
    if (m_viewController->engine() == nullptr || m_viewController->view() == nullptr) {
        return false;
    }
    RegisterAllPlugins(m_viewController->engine());
    AttachChild(m_viewController->view()->GetNativeWindow());
    m_viewController->engine()->SetNextFrameCallback([this] { ShowNormal(); });
    // A frame must be pending even when the first one was drawn before the callback was set.
    m_viewController->ForceRedraw();
    return true;
}

void HostWindow::BeforeDestroy()
{
    if (m_viewController) {
        // Cleared first: messages that arrive while the controller goes no longer reach it.
        auto controller = std::move(m_viewController);
        controller.reset();
    }
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    // The engine and its plug-ins see every top-level message first.
    if (m_viewController) {
        if (auto result = m_viewController->HandleTopLevelWindowProc(window, message, wParam, lParam)) {
            return *result;
        }
    }
    switch (message) {
    case WM_FONTCHANGE:
        // A controller whose application did not start has no engine to ask.
        if (m_viewController && m_viewController->engine() != nullptr) {
            m_viewController->engine()->ReloadSystemFonts();
        }
        break;
    }
    return Win32Window::HandleMessage(window, message, wParam, lParam);
}
