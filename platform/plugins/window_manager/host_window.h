#pragma once

#include "platform/engine/runner_window.h"

#include <QString>

class QWidget;

namespace vandrel::platform {

// The runner's top-level window carries its window class's name, and the engine's root view inside
// it its own name, so that the application library (loaded later, in the same process) finds them.
inline const QString kHostWindowObjectName = QString::fromWCharArray(engine::kRunnerWindowClassName);
inline const QString kRootViewObjectName = QString::fromLatin1(engine::kRootViewName);

// The host's top-level window, or null when this process has none (a test, the title-bar run).
QWidget* findHostWindow();
// The view inside the host window that the application's root fills; null when there is none.
QWidget* findRootView();
// Puts the application's root widget into the root view, filling it.
bool attachToRootView(QWidget* content);

} // namespace vandrel::platform
