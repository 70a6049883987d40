// Writes a PNG of every screen, shared dialog and small view, in English and Chinese, to the given
// folder: every scene in the program's smallest window (960 x 540), and the scenes whose pages
// follow the window's width once more in a 1920 x 1080 window.
//   ui_screenshots <folder>   (run on a display; scripts/screenshots.sh does it under Xvfb)

#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

using vandrel::test_support::PageScreenshot;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: ui_screenshots <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;
    int failures = 0;
    for (const QString locale : { "en", "zh-CN" }) {
        vandrel::test_support::useLocale(locale);
        for (const auto& scene : vandrel::test_support::uiScenes(locale, work.path())) {
            QList<QSize> windows { PageScreenshot::kWindowSize };
            if (vandrel::test_support::followsWindowWidth(scene.name)) {
                windows.append(PageScreenshot::kLargeWindowSize);
            }
            for (const QSize window : windows) {
                PageScreenshot::setWindowSize(window);
                const QString path
                    = folder.filePath(vandrel::test_support::screenshotFileName(scene.name, locale, window));
                if (!PageScreenshot::save(scene.render(), path)) {
                    err << "could not render " << path << '\n';
                    ++failures;
                }
            }
            PageScreenshot::setWindowSize(PageScreenshot::kWindowSize);
        }
    }
    return failures == 0 ? 0 : 1;
}
