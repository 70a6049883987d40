// Every screenshot scene renders a full window that shows something, in both locales: 960 x 540
// for every scene, and 1920 x 1080 as well for those whose pages follow the window's width.

#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::test_support;

namespace {

// Samples every fourth pixel in each direction: a 960x540 image gives 240 x 135 = 32 400 samples,
// enough to tell a blank window from a drawn page.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
        }
    }
    return int(colours.size());
}

TEST(Screenshots, EverySceneRendersTheWholeWindow)
{
    QTemporaryDir work;
    // useLocale runs before uiScenes, so the translated texts and the samples both follow the
    // locale; each locale gets a freshly built scene list.
    for (const QString locale : { "en", "zh-CN" }) {
        useLocale(locale);
        for (const auto& scene : uiScenes(locale, work.path())) {
            QList<QSize> windows { PageScreenshot::kWindowSize };
            if (followsWindowWidth(scene.name)) {
                windows.append(PageScreenshot::kLargeWindowSize);
            }
            for (const QSize window : windows) {
                SCOPED_TRACE((scene.name + " " + locale).toStdString() + " " + std::to_string(window.width()));
                PageScreenshot::setWindowSize(window);
                const QImage image = scene.render();
                ASSERT_FALSE(image.isNull());
                // Compares logical size: dividing by devicePixelRatio lets a high-DPI capture
                // still equal the window size.
                EXPECT_EQ(image.size() / image.devicePixelRatio(), window);
                // More than three distinct colours rules out a blank or single-tone picture.
                EXPECT_GT(distinctColours(image), 3);
                EXPECT_TRUE(PageScreenshot::save(image, work.filePath(screenshotFileName(scene.name, locale, window))));
            }
            // Resets to the standard size so the next scene does not inherit the large window.
            PageScreenshot::setWindowSize(PageScreenshot::kWindowSize);
        }
    }
}

} // namespace
