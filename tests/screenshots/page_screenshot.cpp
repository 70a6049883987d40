#include "tests/screenshots/page_screenshot.h"

#include "platform/engine/navigation/navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace vandrel::test_support {

namespace {

std::function<void(QWidget&)>& inspectorSlot()
{
    static std::function<void(QWidget&)> inspector;
    return inspector;
}

} // namespace

void PageScreenshot::setInspector(std::function<void(QWidget& window)> inspector)
{
    inspectorSlot() = std::move(inspector);
}

QImage PageScreenshot::render(QWidget* page, const std::function<void(engine::Navigator&)>& arrange, int settleMs)
{
    engine::Navigator navigator;
    navigator.setFixedSize(kWindowSize);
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
    if (inspectorSlot()) {
        inspectorSlot()(navigator);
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
