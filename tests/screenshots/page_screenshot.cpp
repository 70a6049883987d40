#include "tests/screenshots/page_screenshot.h"

#include "platform/engine/navigation/navigator.h"
#include "tests/support/wait_bound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace vandrel::test_support {

namespace {

// A page that opens from the event loop may post the next step again: a few rounds deliver chains
// of any depth the pages use, however long each round takes.
void deliverPostedEvents()
{
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QImage renderWhen(QWidget* page, const std::function<void(engine::Navigator&)>& arrange,
    const std::function<bool(engine::Navigator&)>& settle)
{
    engine::Navigator navigator;
    navigator.setFixedSize(PageScreenshot::kWindowSize);
    navigator.setWindowTitle(QStringLiteral("Vandrel Capture"));
    engine::Navigator::setRoot(&navigator);
    navigator.pushRoute(page);
    navigator.show();
    if (!QTest::qWaitForWindowExposed(&navigator, kHangMs)) {
        engine::Navigator::setRoot(nullptr);
        return {};
    }
    if (arrange) {
        arrange(navigator);
    }
    const bool settled = settle(navigator);
    deliverPostedEvents();
    const QImage image = settled ? navigator.grab().toImage() : QImage();
    engine::Navigator::setRoot(nullptr);
    return image;
}

} // namespace

QImage PageScreenshot::render(
    QWidget* page, const std::function<void(engine::Navigator&)>& arrange, const std::function<bool()>& ready)
{
    return renderWhen(page, arrange, [&ready](engine::Navigator&) {
        deliverPostedEvents();
        return !ready || QTest::qWaitFor(ready, kHangMs);
    });
}

QImage PageScreenshot::render(QWidget* page, const std::function<void(engine::Navigator&)>& arrange, int settleMs)
{
    return renderWhen(page, arrange, [settleMs](engine::Navigator&) {
        QTest::qWait(settleMs);
        return true;
    });
}

bool PageScreenshot::save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !image.isNull() && image.save(path, "PNG");
}

} // namespace vandrel::test_support
