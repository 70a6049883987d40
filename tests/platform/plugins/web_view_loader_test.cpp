// The web view comes from a module of its own, loaded when the first window is asked for; a module
// that is missing or cannot be loaded leaves the web view unavailable instead of ending the program.

#include "platform/plugins/web_view/web_view_loader.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::platform::WebViewLoader;
using vandrel::platform::WebViewWindow;
using vandrel::test_support::awaitTask;

namespace {

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Runs first: the suite's program links no web engine, so only the loader can bring it in.
TEST(WebViewLoaderTest, LoadsTheEngineOnlyForTheFirstWindowAndItsWindowWorks)
{
    ASSERT_FALSE(webEngineMapped());
    // Nor does it make the graphics context the engine draws through: that is the loader's to make.
    ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr);
    auto& loader = WebViewLoader::shared();
    ASSERT_TRUE(loader.isAvailable()) << qPrintable(loader.errorString());
    EXPECT_TRUE(webEngineMapped());
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    ASSERT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_TRUE(QOpenGLContext::globalShareContext()->isValid());

    // The window's signals and calls cross from the module's code to this program's.
    auto window = loader.create(QStringLiteral("Log in with SSO"));
    ASSERT_TRUE(window);
    std::optional<bool> loaded;
    QObject::connect(
        window.get(), &WebViewWindow::navigationFinished, [&loaded](const QUrl&, bool ok) { loaded = ok; });
    bool closed = false;
    QObject::connect(window.get(), &WebViewWindow::closed, [&closed] { closed = true; });
    window->launch(QUrl(QStringLiteral("data:text/html,<title>module</title><body style='background:%2300a000'>")));
    ASSERT_TRUE(QTest::qWaitFor([&loaded] { return loaded.has_value(); }, 30000));
    EXPECT_TRUE(*loaded);
    EXPECT_EQ(awaitTask(window->evaluateJavaScript(QStringLiteral("document.title")), "evaluateJavaScript"),
        QStringLiteral("module"));
    // The page reaches the screen: the engine's drawing is composed into the window it shows. The
    // window's own rendering is read rather than the screen, where other programs' windows on the
    // same display may lie over it.
    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == QStringLiteral("Log in with SSO")) {
            shown = top;
        }
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [shown] {
            const QImage drawn = shown->grab().toImage();
            return !drawn.isNull() && drawn.pixelColor(drawn.rect().center()) == QColor(0, 0xa0, 0);
        },
        10000));
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&closed] { return closed; }, 5000));
}

TEST(WebViewLoaderTest, AModuleThatCannotBeLoadedLeavesTheWebViewUnavailable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString garbage = folder.filePath(QString::fromLatin1(WebViewLoader::kModuleName));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared library");
    file.close();
    // A real library that lacks the factory: Qt's own, already loaded.
    const QString withoutFactory = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.")
        + QString::number(QT_VERSION_MAJOR);
    ASSERT_TRUE(QFile::exists(withoutFactory)) << qPrintable(withoutFactory);

    const struct {
        const char* what;
        QStringList candidates;
        QString named;
    } cases[] = {
        { "missing", { folder.filePath(QStringLiteral("absent/libvandrel_web_view.so")) }, QStringLiteral("absent") },
        { "not a library", { garbage }, garbage },
        { "no factory", { withoutFactory }, QString::fromLatin1(WebViewLoader::kFactoryName) },
        { "nowhere to look", {}, QString::fromLatin1(WebViewLoader::kModuleName) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebViewLoader loader(c.candidates);
        EXPECT_FALSE(loader.isAvailable());
        EXPECT_TRUE(loader.errorString().contains(c.named)) << qPrintable(loader.errorString());
        EXPECT_EQ(loader.create(QStringLiteral("Log in with SSO")), nullptr);
        // Asked again, it answers the same without trying again.
        EXPECT_FALSE(loader.isAvailable());
    }
}

} // namespace
