// Writes a PNG of every shared dialog and small view, in English and Chinese, to the given folder:
//   ui_screenshots <folder>   (run on a display; scripts/screenshots.sh does it under Xvfb)

#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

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
            const QString path = folder.filePath(scene.name + QLatin1Char('_') + locale + QStringLiteral(".png"));
            if (!vandrel::test_support::PageScreenshot::save(scene.render(), path)) {
                err << "could not render " << path << '\n';
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
