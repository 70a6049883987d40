#pragma once

namespace vandrel::engine {

// The window class of the runner's top-level window. Others find that window by this name (the
// file-open dialog's owner, the application's window manager), so it never changes.
inline constexpr wchar_t kRunnerWindowClassName[] = L"VANDREL_RUNNER_WINDOW";
// The object name of the engine's root view, which holds the application's root.
inline constexpr char kRootViewName[] = "vandrel_root_view";

} // namespace vandrel::engine
