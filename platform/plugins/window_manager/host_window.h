#pragma once

#include <QString>

class QWidget;

namespace vandrel::platform {

// The host program names its top-level window and the engine's root view inside it, so that the
// application library (loaded later, in the same process) can find them.
inline const QString kHostWindowObjectName = QStringLiteral("vandrel_host_window");
inline const QString kRootViewObjectName = QStringLiteral("vandrel_root_view");

// The host's top-level window, or null when this process has none (a test, the title-bar run).
QWidget* findHostWindow();
// The view inside the host window that the application's root fills; null when there is none.
QWidget* findRootView();
// Puts the application's root widget into the root view, filling it.
bool attachToRootView(QWidget* content);

} // namespace vandrel::platform
