/*
 * Declares the window that creates the view controller once the native window exists, lets it see
 * each message first, and releases it before destruction.
 */
#pragma once

#include "platform/engine/engine_project.h"
#include "platform/engine/view_controller.h"
#include "win32_window.h"

#include <memory>

// The top-level window that holds the engine's view.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(const vandrel::engine::EngineProject& project);

protected:
    bool AfterCreate() override;
    void BeforeDestroy() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    vandrel::engine::EngineProject m_project;
    // Empty before AfterCreate and after BeforeDestroy.
    std::unique_ptr<vandrel::engine::ViewController> m_viewController;
};
