// Every screenshot scene renders a full 960 x 540 window that shows something, in both locales.

#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::test_support;

namespace {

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
    for (const QString locale : { "en", "zh-CN" }) {
        useLocale(locale);
        for (const auto& scene : uiScenes(locale, work.path())) {
            SCOPED_TRACE((scene.name + " " + locale).toStdString());
            const QImage image = scene.render();
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size() / image.devicePixelRatio(), PageScreenshot::kWindowSize);
            EXPECT_GT(distinctColours(image), 3);
            EXPECT_TRUE(PageScreenshot::save(image, work.filePath(scene.name + "_" + locale + ".png")));
        }
    }
}

} // namespace
