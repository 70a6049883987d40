#pragma once

#include "platform/engine/engine.h"
#include "platform/engine/engine_project.h"
#include "platform/win32/windows_api.h"

#include <memory>
#include <optional>

namespace vandrel::engine {

class View {
public:
    virtual ~View() = default;
    virtual HWND GetNativeWindow() = 0;
};

// Starts the engine with its root view for a size (physical pixels) and a project: loads the
// application library from the data folder and calls its entry point from the event loop. When the
// library or its entry point is missing there is neither engine nor view.
class ViewController {
public:
    ViewController(int width, int height, const EngineProject& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    Engine* engine() const;
    View* view() const;
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Draws a frame even when nothing changed.
    void ForceRedraw();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vandrel::engine
