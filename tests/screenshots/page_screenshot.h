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
// has had its turn (showing a dialog, loading a video), `ready` holds (when given) and the events
// that the arrangement posted (layouts, pages opened from the event loop) have been delivered.
struct PageScreenshot {
    static constexpr QSize kWindowSize { 960, 540 };

    static QImage render(QWidget* page, const std::function<void(engine::Navigator&)>& arrange = {},
        const std::function<bool()>& ready = {});
    // The same after a pause of the given length, for scenes that have no condition to wait for yet.
    static QImage render(QWidget* page, const std::function<void(engine::Navigator&)>& arrange, int settleMs);
    static bool save(const QImage& image, const QString& path);
};

} // namespace vandrel::test_support
