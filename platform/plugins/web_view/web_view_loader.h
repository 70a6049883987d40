#pragma once

#include "platform/plugins/web_view/web_view_window.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace vandrel::platform {

// Opens web-view windows from the module that holds QtWebEngine. Chromium and the graphics context
// it draws through cost the program some 90 ms and 80 MiB at start when they came with it, and
// only single sign-on shows a web page, so the module is loaded on the first window asked for and
// stays loaded for the life of the process (Chromium cannot be unloaded).
class WebViewLoader {
public:
    // The file name of the module; the build puts it beside the application library.
    static constexpr char kModuleName[] = "libvandrel_web_view.so";
    // The one export of the module.
    static constexpr char kFactoryName[] = "vandrel_web_view_create";
    using Factory = WebViewWindow* (*)(const QString& title, QWidget* besideWindow);

    // The program's loader: the module beside the binary that holds this code (data/libapp.so),
    // else in data/ beside the executable.
    static WebViewLoader& shared();

    // Tries the candidate paths in order.
    explicit WebViewLoader(QStringList candidates);
    WebViewLoader(const WebViewLoader&) = delete;
    WebViewLoader& operator=(const WebViewLoader&) = delete;

    // False where the machine cannot show web pages or the module (or a library it needs) cannot
    // be loaded; errorString() then says why.
    bool isAvailable();
    QString errorString() const { return m_error; }

    // A new window, or none when the web view is not available.
    std::unique_ptr<WebViewWindow> create(const QString& title, QWidget* besideWindow = nullptr);

private:
    bool load();

    QStringList m_candidates;
    QLibrary m_library;
    Factory m_factory = nullptr;
    bool m_tried = false;
    QString m_error;
};

} // namespace vandrel::platform
