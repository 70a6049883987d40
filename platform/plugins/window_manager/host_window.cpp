/*
 * Finds the host's top-level window and the root view inside it by object name, and fills that
 * root view with the application's widget.
 */
#include "platform/plugins/window_manager/host_window.h"

#include <QApplication>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace vandrel::platform {

QWidget* findHostWindow()
{
    // The first top-level widget with the name is taken.
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == kHostWindowObjectName) {
            return widget;
        }
    }
    return nullptr;
}

QWidget* findRootView()
{
    auto* window = findHostWindow();
    if (window == nullptr) {
        return nullptr;
    }
    // The host window is itself the root view when it bears that name; otherwise its first
    // descendant so named is used.
    return window->objectName() == kRootViewObjectName ? window : window->findChild<QWidget*>(kRootViewObjectName);
}

bool attachToRootView(QWidget* content)
{
    auto* rootView = findRootView();
    if (rootView == nullptr) {
        return false;
    }
    auto* layout = rootView->layout();
    if (layout == nullptr) {
        // A root view without a layout gets a vertical one with no margins or spacing, so the
        // content fills it.
        layout = new QVBoxLayout(rootView);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(content);
    return true;
}

} // namespace vandrel::platform
