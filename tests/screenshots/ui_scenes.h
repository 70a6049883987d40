#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace vandrel::test_support {

// One screenshot of a shared dialog or small view in one UI locale.
struct UiScene {
    QString name;
    std::function<QImage()> render;
};

// The scenes in the given locale ("en", "zh-CN"); `workDir` receives generated media files.
// Holds the shared dialogs' scenes and then those of every registered provider.
QList<UiScene> uiScenes(const QString& localeTag, const QString& workDir);

// Each screen adds its scenes from a file of its own under tests/screenshots/scenes/:
//   static const SceneProviderRegistration registration(
//       [](const QString& localeTag, const QString& workDir) { return QList<UiScene> { ... }; });
// The files there are compiled into every program that renders scenes, so nothing else is edited.
using SceneProvider = std::function<QList<UiScene>(const QString& localeTag, const QString& workDir)>;

struct SceneProviderRegistration {
    explicit SceneProviderRegistration(SceneProvider provider);
};

// A short generated clip and a drawn thumbnail in `workDir`, made once and shared by the scenes.
QString makeClip(const QString& workDir);
QString makeThumbnail(const QString& workDir);

// Whether the scene's page lays itself out by the window's width (half-width columns, bars and
// buttons across the window, a full-window picture): such scenes are also taken in a large window.
bool followsWindowWidth(const QString& sceneName);

// The file name of a scene's picture: `<scene>_<locale>.png` in the smallest window, with
// `_<width>x<height>` before the extension in any other.
QString screenshotFileName(const QString& sceneName, const QString& localeTag, QSize window);

// Points the application's translations at the source tree's files, in the given locale.
void useLocale(const QString& localeTag);

} // namespace vandrel::test_support
