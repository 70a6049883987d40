#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace vandrel::engine {
class Navigator;
}

namespace vandrel::test_support {

// Renders what a 960 x 540 application window shows: a navigator holding the page, after `arrange`
// has had its turn (showing a dialog, loading a video) and the event loop has settled.
struct PageScreenshot {
    static constexpr QSize kWindowSize { 960, 540 };

    static QImage render(
        QWidget* page, const std::function<void(engine::Navigator&)>& arrange = {}, int settleMs = 150);
    static bool save(const QImage& image, const QString& path);

    // Called with the window just before it is grabbed, while the page is live: a test reads what
    // the page offers besides its picture (its accessibility tree, its controls' places).
    static void setInspector(std::function<void(QWidget& window)> inspector);
};

} // namespace vandrel::test_support
