#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace vandrel::test_support {

// One screenshot of a shared dialog or small view in one UI locale.
struct UiScene {
    QString name;
    std::function<QImage()> render;
};

// The scenes in the given locale ("en", "zh-CN"); `workDir` receives generated media files.
QList<UiScene> uiScenes(const QString& localeTag, const QString& workDir);

// Points the application's translations at the source tree's files, in the given locale.
void useLocale(const QString& localeTag);

} // namespace vandrel::test_support
