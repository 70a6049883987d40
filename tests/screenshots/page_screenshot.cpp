/*
 * Renders one page inside a fresh navigator window of a configurable size and returns its picture,
 * with an optional inspector called on the settled window just before the grab. The window size
 * and the inspector are process-wide statics: PageScreenshot's setters write them, and every
 * render reads them. render wraps its ready check into renderWhen, which shows the window, lets
 * arrange run, waits for settling, flushes posted events, calls the inspector and grabs.
 * topmostShown and shownOver read the root navigator, which is set only while a render is under
 * way.
 */
#include "tests/screenshots/page_screenshot.h"

#include "platform/engine/navigation/navigator.h"
#include "tests/support/wait_bound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace vandrel::test_support {

namespace {

QSize g_windowSize = PageScreenshot::kWindowSize;
PageScreenshot::Inspector g_inspector;

// A page that opens from the event loop may post the next step again: a few rounds deliver chains
// of any depth the pages use, however long each round takes.
void deliverPostedEvents()
{
    // Ten rounds of flushing and processing, so events posted while handling earlier ones are
    // delivered too.
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QImage renderWhen(QWidget* page, const std::function<void(engine::Navigator&)>& arrange,
    const std::function<bool(engine::Navigator&)>& settle)
{
    engine::Navigator navigator;
    navigator.setFixedSize(g_windowSize);
    navigator.setWindowTitle(QStringLiteral("Vandrel Capture"));
    engine::Navigator::setRoot(&navigator);
    navigator.pushRoute(page);
    navigator.show();
    // A window that never exposes yields a null image, and save() then returns false.
    if (!QTest::qWaitForWindowExposed(&navigator, kHangMs)) {
        engine::Navigator::setRoot(nullptr);
        return {};
    }
    if (arrange) {
        arrange(navigator);
    }
    const bool settled = settle(navigator);
    deliverPostedEvents();
    // The inspector runs after the final flush and before the grab, so it sees exactly what is
    // pictured.
    if (settled && g_inspector) {
        g_inspector(navigator);
    }
    const QImage image = settled ? navigator.grab().toImage() : QImage();
    // Cleared before the stack navigator is destroyed, so the static root never points at a dead
    // window.
    engine::Navigator::setRoot(nullptr);
    return image;
}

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

QImage PageScreenshot::render(
    QWidget* page, const std::function<void(engine::Navigator&)>& arrange, const std::function<bool()>& ready)
{
    return renderWhen(page, arrange, [&ready](engine::Navigator&) {
        deliverPostedEvents();
        // Without a ready check the render counts as settled at once; otherwise it waits up to
        // kHangMs.
        return !ready || QTest::qWaitFor(ready, kHangMs);
    });
}

bool PageScreenshot::topmostShown()
{
    const auto* navigator = engine::Navigator::root();
    const QWidget* top = navigator != nullptr ? navigator->currentPage() : nullptr;
    return top != nullptr && top->isVisible();
}

bool PageScreenshot::shownOver(const QWidget* page)
{
    const auto* navigator = engine::Navigator::root();
    return navigator != nullptr && navigator->currentPage() != page && topmostShown();
}

bool PageScreenshot::save(const QImage& image, const QString& path)
{
    // The folder is created even when the image turns out to be null.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !image.isNull() && image.save(path, "PNG");
}

} // namespace vandrel::test_support
