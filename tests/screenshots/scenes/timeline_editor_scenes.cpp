// The timeline editor: a selected clip, split marks, the one-time hint, the processing dialog and
// the question before leaving with edits.

#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/timeline_editor/editor_player.h"
#include "app/timeline_editor/ffmpeg_loading_dialog.h"
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/linked_scroll_controller_group.h"
#include "app/timeline_editor/preference_local_storage.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/video_editor_page.h"
#include "app/timeline_editor/video_editor_page_state.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"
#include "tests/support/wait_bound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantAnimation>

#include <cstdlib>

namespace vandrel::test_support {

namespace {

using namespace timeline_editor;
using namespace std::chrono_literals;

// The editor's texts live in files of their own beside the application's.
void useEditorLocale(const QString& localeTag)
{
    // Both translation folders sit below the source tree named by VANDREL_SOURCE_DIR: the
    // application's folder first, then the editor's own folder.
    const auto source = qEnvironmentVariable("VANDREL_SOURCE_DIR");
    // A tag that fromLanguageTag cannot parse falls back to English, so an unknown locale still
    // renders instead of failing.
    const auto locale
        = services::AppLocale::fromLanguageTag(localeTag).value_or(services::AppLocale { QStringLiteral("en"), {} });
    // Localization is re-initialised on every render, so the editor's texts follow this scene's
    // locale even after another scene switched the shared instance to the application's folder
    // alone.
    services::Localization::instance().initialize({ services::AppConfig::supportedLocales(),
        { source + "/assets/translations", source + "/assets/timeline_editor/translations" },
        services::AppLocale { QStringLiteral("en"), {} }, locale, QString() });
}

// Encodes a 24-second 640x360 clip at 30 fps with a 440 Hz tone, once per work folder; -g 30 puts
// a keyframe every 30 frames, one per second at that rate.
QString sampleVideo(const QString& workDir)
{
    const auto path = QDir(workDir).filePath(QStringLiteral("timeline_editor_sample.mp4"));
    // An existing file is reused, so only the first editor scene of a run waits for the encode.
    if (!QFile::exists(path)) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=24", "-f", "lavfi",
                "-i", "sine=frequency=440:duration=24", "-c:v", "libx264", "-preset", "ultrafast", "-g", "30",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path });
        // Blocks for up to 120 000 ms so the file is written before the editor opens it.
        ffmpeg.waitForFinished(120000);
    }
    return path;
}

// The system's FFmpeg, set in place the way the editor's set-up leaves an installation.
services::FFmpegLocation sceneFFmpeg(const QString& workDir)
{
    // The install folder holds links to the executables found on PATH instead of an unpacked
    // archive, so ffmpegPath and ffprobePath reach the system's binaries.
    services::FFmpegLocation location;
    location.archivePath = QDir(workDir).filePath(QStringLiteral("none.zip"));
    location.stagingPath = QDir(workDir).filePath(QStringLiteral("staging/ffmpeg.zip"));
    location.installFolder = QDir(workDir).filePath(QStringLiteral("ffmpeg"));
    // The bin folder must exist before links can be created inside it.
    QDir().mkpath(location.binFolder());
    // On a later call the link already exists; QFile::link then returns false and the existing
    // link stays in place.
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), location.ffmpegPath());
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("ffprobe")), location.ffprobePath());
    return location;
}

// showHint false makes renderEditor mark the one-time hint as seen; arrange runs only after the
// player and thumbnail strip are ready.
struct SceneSetup {
    bool showHint = false;
    std::function<void(VideoEditorPage&, engine::Navigator&)> arrange;
};

QImage renderEditor(const QString& localeTag, const QString& workDir, const QString& name, const SceneSetup& setup)
{
    useEditorLocale(localeTag);
    // The editor's outputs go to the documents folder; here that is the work folder.
    const auto oldHome = qgetenv("HOME");
    const auto home = QDir(workDir).filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/Documents"));
    qputenv("HOME", QFile::encodeName(home));

    // Function-local static: it is built on the first call with that call's work folder and then
    // reused by every later editor scene for the rest of the process.
    static auto* processor = new FFmpegMediaProcessorWindows(sceneFFmpeg(workDir));
    // The preference file is named by scene and locale, e.g. "selected" with "en" gives
    // selecteden.json, so no two scene and locale pairs share one.
    const auto prefs = QDir(workDir).filePath(name + localeTag + QStringLiteral(".json"));
    // Removing the file first keeps a preference written by an earlier render of the same scene
    // from carrying over.
    QFile::remove(prefs);
    PreferenceLocalStorage storage(prefs);
    // Only the hint scene leaves editor__introduce_index unset; every other scene stores 1 before
    // the page is built.
    if (!setup.showHint) {
        storage.setInt(QStringLiteral("editor__introduce_index"), 1);
    }
    VideoEditorPage::Options options;
    options.processor = processor;
    options.storage = &storage;
    // Reports 1 << 40 bytes (1 099 511 627 776, one TiB) of free space, so the real disk's free
    // space plays no part in the picture.
    options.freeBytes = []() -> QCoro::Task<qint64> { co_return qint64(1) << 40; };
    // storage lives on this stack frame; the page reads it during render, which returns before
    // storage goes out of scope.
    auto* page = new VideoEditorPage(sampleVideo(workDir), options);
    const QImage image = PageScreenshot::render(
        page,
        [&](engine::Navigator& navigator) {
            // A scene that is not ready shows what there is; the PNG review catches it.
            (void)QTest::qWaitFor([&] { return page->state().isPlayerReady(); }, kHangMs);
            (void)QTest::qWaitFor([&] { return !page->strip().isExtracting(); }, kHangMs);
            // The arrangement runs only after both waits, so seeks and splits act on a loaded
            // player and a finished strip.
            if (setup.arrange) {
                setup.arrange(*page, navigator);
            }
        },
        // The editing menu has finished moving and the player shows the playhead's position.
        [&] {
            // findChild returns the first QVariantAnimation below the page; the picture waits
            // until that animation has stopped.
            const auto* menu = page->findChild<QVariantAnimation*>();
            const auto* player = page->state().player();
            // Allows 50 ms of difference: a player at 4 020 ms against a notifier at 4 000 ms
            // passes, while 4 060 ms does not.
            return menu != nullptr && menu->state() == QAbstractAnimation::Stopped && player != nullptr
                && std::abs(wholeMilliseconds(player->position() - page->state().positionNotifier().value())) <= 50;
        });
    // Dismissed after the capture so the processing scene's dialog does not stay over the
    // following scene.
    FFMPEGLoadingDialog::dismiss();
    qputenv("HOME", oldHome);
    return image;
}

void moveTo(VideoEditorPage& page, Duration position)
{
    // Expects player() to be non-null, which the ready wait in renderEditor normally provides
    // before any arrangement runs.
    page.state().player()->seekTo(position);
    page.state().positionNotifier().setValue(position);
    // The scroll offset comes from whole milliseconds, e.g. 7s becomes 7000 ms, so the timeline,
    // the player and the notifier all show the same position.
    page.state().scrollGroup().jumpTo(
        page.state().timelineNotifier().value().millisecondsToScrollOffset(wholeMilliseconds(position)));
}

// Constructing this static object registers the provider with uiScenes; each call builds the five
// editor scenes for one locale and work folder.
const SceneProviderRegistration registration([](const QString& localeTag, const QString& workDir) {
    QList<UiScene> scenes;
    scenes.append({ QStringLiteral("timeline_editor_selected_clip"), [=] {
                       return renderEditor(localeTag, workDir, QStringLiteral("selected"),
                           { false, [](VideoEditorPage& page, engine::Navigator&) {
                                // Selects clip 0, splits at 7 s, then moves back to 4 s, a
                                // position before that split.
                                moveTo(page, 7s);
                                page.state().selectClip(0);
                                page.state().split();
                                moveTo(page, 4s);
                            } });
                   } });
    scenes.append({ QStringLiteral("timeline_editor_split_marks"), [=] {
                       return renderEditor(localeTag, workDir, QStringLiteral("marks"),
                           { false, [](VideoEditorPage& page, engine::Navigator&) {
                                // Clip 0 is selected again before each of the four splits;
                                // afterwards the playhead goes to 7 s, between the 6 s and 9 s
                                // marks, and clip 2 is selected.
                                for (const auto at : { 3s, 6s, 9s, 12s }) {
                                    moveTo(page, at);
                                    page.state().selectClip(0);
                                    page.state().split();
                                }
                                moveTo(page, 7s);
                                page.state().selectClip(2);
                            } });
                   } });
    scenes.append({ QStringLiteral("timeline_editor_hint"), [=] {
                       // showHint true with no arrangement leaves the preference key unset, so the
                       // one-time hint appears over the untouched editor.
                       return renderEditor(localeTag, workDir, QStringLiteral("hint"), { true, {} });
                   } });
    scenes.append({ QStringLiteral("timeline_editor_processing_dialog"), [=] {
                       return renderEditor(localeTag, workDir, QStringLiteral("processing"),
                           { false, [](VideoEditorPage& page, engine::Navigator&) {
                                moveTo(page, 5s);
                                page.state().selectClip(0);
                                page.state().split();
                                // Shown over the page after a split; renderEditor dismisses it
                                // again once the picture is taken.
                                FFMPEGLoadingDialog::show(&page, {}, 128);
                            } });
                   } });
    scenes.append({ QStringLiteral("timeline_editor_cancel_dialog"), [=] {
                       return renderEditor(localeTag, workDir, QStringLiteral("cancel"),
                           { false, [](VideoEditorPage& page, engine::Navigator&) {
                                moveTo(page, 5s);
                                page.state().selectClip(0);
                                page.state().split();
                                // cancel() follows a split, so the page has an edit pending when
                                // it is asked to leave.
                                page.state().cancel();
                            } });
                   } });
    return scenes;
});

} // namespace

} // namespace vandrel::test_support
