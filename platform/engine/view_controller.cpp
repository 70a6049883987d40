/*
 * Loads the application's shared library and starts the engine and its root view from it. The
 * constructor resolves the entry point, builds the root widget at the window's logical size and
 * hands it to a new engine. It then queues the entry call on the event loop. A missing library or
 * symbol leaves the engine and view empty, and the accessors and message handling then return null
 * or nothing. The destructor tears down the queued call's context, then the engine, then the view.
 */
#include "platform/engine/view_controller.h"

#include "platform/engine/app/app_lifecycle.h"
#include "platform/engine/internal/engine_impl.h"
#include "platform/engine/runner_window.h"
#include "platform/win32/qt_bridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>

namespace vandrel::engine {

namespace {

using EntryPoint = int (*)(int, const char* const*);
constexpr char kApplicationLibrary[] = "libapp.so";
constexpr char kEntryPoint[] = "vandrel_app_main";

QString dataFolder(const EngineProject& project)
{
    const QString path = QString::fromStdWString(project.DataPath());
    // A relative data path is taken against the executable's folder, not the current working
    // directory.
    if (QDir::isAbsolutePath(path)) {
        return path;
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(path);
}

class RootView : public View {
public:
    explicit RootView(QWidget* widget)
        : m_widget(widget)
    {
    }
    // A QPointer turns into null if the widget was deleted elsewhere, and deleting null does
    // nothing.
    ~RootView() override { delete m_widget.data(); }

    HWND GetNativeWindow() override { return win32::handleForWidget(m_widget.data(), WS_CHILD | WS_VISIBLE); }

private:
    QPointer<QWidget> m_widget;
};

} // namespace

struct ViewController::Private {
    std::unique_ptr<EngineImpl> engine;
    std::unique_ptr<RootView> view;
    std::unique_ptr<QObject> context;
};

ViewController::ViewController(int width, int height, const EngineProject& project)
    : d(std::make_unique<Private>())
{
    const QString library = QDir(dataFolder(project)).filePath(QString::fromLatin1(kApplicationLibrary));
    // The library stays loaded for the life of the process: objects of its code outlive any view.
    void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    // Returning here leaves d->engine and d->view null, and every later member checks for this.
    if (handle == nullptr) {
        std::fprintf(stderr, "The application library cannot be loaded: %s\n", dlerror());
        return;
    }
    auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, kEntryPoint));
    if (entry == nullptr) {
        std::fprintf(stderr, "The application library has no entry point %s\n", kEntryPoint);
        return;
    }

    d->engine = std::make_unique<EngineImpl>();
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(kRootViewName));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    // The size comes in physical pixels, while Qt widgets use logical ones. For example, 1920 x
    // 1080 at a ratio of 1.5 becomes 1280 x 720.
    widget->resize(qRound(width / scale), qRound(height / scale));
    d->view = std::make_unique<RootView>(widget);
    d->engine->setView(widget);
    d->context = std::make_unique<QObject>();

    AppLifecycle::instance().followPlatform();

    // The application starts from the event loop, after the runner has registered the plug-ins.
    auto* engine = d->engine.get();
    // Because the lambda is tied to d->context, destroying the context before the timer fires
    // cancels the call. The lambda's own copy of the arguments keeps the c_str() pointers valid.
    QTimer::singleShot(0, d->context.get(), [entry, engine, arguments = project.EntryPointArguments()] {
        std::vector<const char*> argv;
        argv.reserve(arguments.size());
        for (const auto& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        entry(static_cast<int>(argv.size()), argv.data());
        engine->scheduleFrame();
    });
}

ViewController::~ViewController()
{
    // Resetting the context first ensures a still-pending entry call can never run against an
    // engine being destroyed.
    d->context.reset();
    // Plug-ins first: they may still reach the view while they go.
    d->engine.reset();
    d->view.reset();
}

Engine* ViewController::engine() const
{
    return d->engine.get();
}

View* ViewController::view() const
{
    return d->view.get();
}

std::optional<LRESULT> ViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // With no engine, no message is claimed, and the window's default handling stands.
    return d->engine ? d->engine->ProcessTopLevelMessage(window, message, wParam, lParam) : std::nullopt;
}

void ViewController::ForceRedraw()
{
    if (d->engine) {
        d->engine->scheduleFrame();
    }
}

} // namespace vandrel::engine
