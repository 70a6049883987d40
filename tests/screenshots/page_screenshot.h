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

// Renders what an application window shows: a navigator holding the page, after `arrange` has had
// its turn (showing a dialog, loading a video), `ready` holds (when given) and the events that the
// arrangement posted (layouts, pages opened from the event loop) have been delivered. The window is
// the program's smallest, 960 x 540, unless a larger one is asked for.
struct PageScreenshot {
    static constexpr QSize kWindowSize { 960, 540 };
    static constexpr QSize kLargeWindowSize { 1920, 1080 };

    static QImage render(QWidget* page, const std::function<void(engine::Navigator&)>& arrange = {},
        const std::function<bool()>& ready = {});
    // Whether the route on top of the navigator being pictured is shown: the page itself, or the
    // dialog that the arrangement opened over it.
    static bool topmostShown();
    // Whether a route other than `page` (a dialog the arrangement opened over it) is on top and shown.
    static bool shownOver(const QWidget* page);
    static bool save(const QImage& image, const QString& path);

    // The size of the window the next renders use.
    static void setWindowSize(QSize size);
    static QSize windowSize();

    // Called with the laid-out window just before each render takes its picture, so a test can look
    // at the controls of every scene; empty for none.
    using Inspector = std::function<void(engine::Navigator&)>;
    static void setInspector(Inspector inspector);
};

} // namespace vandrel::test_support
