#include "tests/screenshots/page_screenshot.h"

#include "platform/engine/navigation/navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace vandrel::test_support {

namespace {

QSize g_windowSize = PageScreenshot::kWindowSize;
PageScreenshot::Inspector g_inspector;

} // namespace

void PageScreenshot::setWindowSize(QSize size)
{
    g_windowSize = size;
}

QSize PageScreenshot::windowSize()
{
    return g_windowSize;
}

void PageScreenshot::setInspector(Inspector inspector)
{
    g_inspector = std::move(inspector);
}

QImage PageScreenshot::render(QWidget* page, const std::function<void(engine::Navigator&)>& arrange, int settleMs)
{
    engine::Navigator navigator;
    navigator.setFixedSize(g_windowSize);
    navigator.setWindowTitle(QStringLiteral("Vandrel Capture"));
    engine::Navigator::setRoot(&navigator);
    navigator.pushRoute(page);
    navigator.show();
    if (!QTest::qWaitForWindowExposed(&navigator)) {
        engine::Navigator::setRoot(nullptr);
        return {};
    }
    if (arrange) {
        arrange(navigator);
    }
    QTest::qWait(settleMs);
    if (g_inspector) {
        g_inspector(navigator);
    }
    const QImage image = navigator.grab().toImage();
    engine::Navigator::setRoot(nullptr);
    return image;
}

bool PageScreenshot::save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !image.isNull() && image.save(path, "PNG");
}

} // namespace vandrel::test_support
