/*
 * Starts the capture program. It sets up Qt and loads data/libapp.so from beside the executable.
 * It then builds a 1280×720 window holding one margin-free child view, both named with the
 * constants from host_window.h, and calls the library's vandrel_app_main before running the Qt
 * event loop. The library and its entry point are resolved before any widget exists, so if either
 * is missing the process exits with status 1 and shows nothing.
 */
#include "platform/plugins/window_manager/host_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QVBoxLayout>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <vector>

namespace {

using EntryPoint = int (*)(int, const char* const*);

} // namespace

int main(int argc, char* argv[])
{
    // Qt Multimedia's default GStreamer back end crashes without its plug-ins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vandrel"));
    QApplication::setApplicationName(QStringLiteral("VandrelCapture"));

    const auto libraryPath = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/libapp.so"));
    // RTLD_NOW resolves every symbol at load time, so an unmet dependency fails here with
    // dlerror's text rather than at a later call. RTLD_LOCAL keeps the library's symbols out of
    // the global namespace.
    void* library = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load the application library: %s\n", dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "vandrel_app_main"));
    if (entry == nullptr) {
        std::fprintf(stderr, "the application library has no entry point\n");
        return 1;
    }

    QWidget window;
    window.setObjectName(vandrel::platform::kHostWindowObjectName);
    window.setWindowTitle(QStringLiteral("Vandrel Capture"));
    window.setGeometry(10, 10, 1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rootView = new QWidget(&window);
    rootView->setObjectName(vandrel::platform::kRootViewObjectName);
    layout->addWidget(rootView);

    // Arguments go to the application without the program path, as UTF-8.
    std::vector<QByteArray> utf8;
    for (int i = 1; i < argc; ++i) {
        utf8.push_back(QString::fromLocal8Bit(argv[i]).toUtf8());
    }
    // These pointers point into utf8's buffers, so utf8 must stay alive and unchanged until entry
    // returns.
    std::vector<const char*> arguments;
    for (const auto& a : utf8) {
        arguments.push_back(a.constData());
    }
    // entry's return value is ignored. For example, `host a b` passes the library a count of 2
    // with { "a", "b" }, and the process exit code comes from the event loop.
    entry(static_cast<int>(arguments.size()), arguments.data());
    return application.exec();
}
