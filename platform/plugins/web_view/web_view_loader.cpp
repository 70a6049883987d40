#include "platform/plugins/web_view/web_view_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>

#include <dlfcn.h>

// Qt Gui's hook for the context that every later one shares with, which the web engine draws through.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace vandrel::platform {

namespace {

// The web engine draws through a context shared with Qt's global one. Qt makes that one at start
// only when asked before the application object exists, and making it loads the graphics drivers
// (some 50 MiB and 40 ms at every start, for a window most sessions never open); the web view is
// its only user, so it is made here, before the engine loads and looks for it.
void shareGraphicsContext()
{
    // Qt warns that the attribute comes after the application object; what it would have done then,
    // making the shared context, is done just below.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (QOpenGLContext::globalShareContext() != nullptr) {
        return;
    }
    // Kept for the life of the process, like the one Qt would have made. Where none can be made the
    // engine is left to its own fallback, as it would have been at start.
    auto* context = new QOpenGLContext;
    if (context->create()) {
        qt_gl_set_global_share_context(context);
    } else {
        delete context;
    }
}

// The folder of the binary this code is linked into: the application library's data folder in the
// program, the test's own folder in a test.
QString folderOfThisBinary()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void*>(&folderOfThisBinary), &info) == 0 || info.dli_fname == nullptr) {
        return QString();
    }
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace

WebViewLoader& WebViewLoader::shared()
{
    static WebViewLoader loader([] {
        const QString name = QString::fromLatin1(kModuleName);
        QStringList candidates;
        const QString beside = folderOfThisBinary();
        if (!beside.isEmpty()) {
            candidates.append(QDir(beside).filePath(name));
        }
        const QString data = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + name);
        if (!candidates.contains(data)) {
            candidates.append(data);
        }
        return candidates;
    }());
    return loader;
}

WebViewLoader::WebViewLoader(QStringList candidates)
    : m_candidates(std::move(candidates))
{
}

bool WebViewLoader::isAvailable()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        m_error = QStringLiteral("the %1 platform shows no web pages").arg(platform);
        return false;
    }
    return load();
}

bool WebViewLoader::load()
{
    if (m_tried) {
        return m_factory != nullptr;
    }
    m_tried = true;
    QStringList reasons;
    for (const QString& path : m_candidates) {
        if (!QFileInfo::exists(path)) {
            reasons.append(QStringLiteral("%1: no such file").arg(path));
            continue;
        }
        shareGraphicsContext();
        m_library.setFileName(path);
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!m_library.load()) {
            reasons.append(m_library.errorString());
            continue;
        }
        m_factory = reinterpret_cast<Factory>(m_library.resolve(kFactoryName));
        if (m_factory == nullptr) {
            reasons.append(QStringLiteral("%1 has no %2").arg(path, QString::fromLatin1(kFactoryName)));
            continue;
        }
        m_error.clear();
        return true;
    }
    if (m_candidates.isEmpty()) {
        reasons.append(QStringLiteral("nowhere to look for %1").arg(QString::fromLatin1(kModuleName)));
    }
    m_error = QStringLiteral("the web view cannot be loaded: ") + reasons.join(QStringLiteral("; "));
    return false;
}

std::unique_ptr<WebViewWindow> WebViewLoader::create(const QString& title, QWidget* besideWindow)
{
    if (!isAvailable()) {
        return nullptr;
    }
    return std::unique_ptr<WebViewWindow>(m_factory(title, besideWindow));
}

} // namespace vandrel::platform
