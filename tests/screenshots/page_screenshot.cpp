#include "tests/screenshots/page_screenshot.h"

#include "platform/engine/navigation/navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace vandrel::test_support {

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
