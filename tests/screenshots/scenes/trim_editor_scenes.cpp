// The trim editor with a selected range and after an erase, in the scene's language. Its FFmpeg and
// working folders lie below the scene's work folder, never in the user's own.

#include "app/services/localization/app_locale.h"
#include "app/services/media/ffmpeg_location.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/trim_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/thumbnail_slider_controller.h"
#include "app/trim_editor/video_editor.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "app/trim_editor/video_editor_page_desktop.h"
#include "app/trim_editor/video_player.h"
#include "app/trim_editor/video_thumbnail_desktop.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVideoFrame>

#include <cstdlib>
#include <optional>

namespace vandrel::test_support {

namespace {

using namespace trim_editor;

// HOME (and so the documents folder) pointed at the work folder while a scene renders.
class SceneHome {
public:
    explicit SceneHome(const QString& home)
        : m_home(qgetenv("HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~SceneHome()
    {
        qputenv("HOME", m_home);
        if (m_config.isEmpty()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", m_config);
        }
    }

private:
    QByteArray m_home;
    QByteArray m_config;
};

QString makeTrimClip(const QString& workDir)
{
    const QString path = QDir(workDir).filePath(QStringLiteral("trim_clip.mp4"));
    if (!QFileInfo::exists(path)) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=44100", "-t", "10", "-c:v", "libx264", "-g", "30", "-pix_fmt",
                "yuv420p", "-c:a", "aac", "-shortest", path });
        ffmpeg.waitForFinished(60000);
    }
    return path;
}

// The editor's FFmpeg unpacked below the work folder, once per run.
void useWorkFolderFFmpeg(const QString& workDir)
{
    services::FFmpegLocation location = services::FFmpegLocation::standard();
    location.stagingPath = QDir(workDir).filePath(QStringLiteral("ffmpeg/ffmpeg.zip"));
    location.installFolder = QDir(workDir).filePath(QStringLiteral("cache/ffmpeg"));
    if (!location.isInstalled()) {
        services::FFmpegSetup::installFromArchive(location, nullptr);
    }
    MediaProcessor::setInstance(std::make_shared<FFmpegMediaProcessorWindows>(location));
    VideoThumbnail::setInstance(std::make_shared<VideoThumbnailDesktop>(
        std::make_shared<platform::FFmpegFrameExtractor>(location.ffmpegPath(), location.ffprobePath())));
}

// Moves a handle of the slider from one strip position to another, as a drag would.
void dragHandle(ThumbnailSliderController& slider, double from, double to)
{
    slider.dragStart(from + ThumbnailSliderController::kSideSpace);
    slider.dragUpdate(to - from);
    slider.dragEnd();
}

// What only a hang reaches.
constexpr int kEditorHangMs = 240000;

// Waits for the editor to be ready, then shows a frame of the video at the range's start.
bool settle(VideoEditor* editor)
{
    auto& controller = editor->page()->controller();
    if (!QTest::qWaitFor(
            [&] { return controller.hasSlider() && controller.editor().state().thumbnailsFinished; }, kEditorHangMs)) {
        return false;
    }
    if (auto* player = controller.player()) {
        QSignalSpy frames(player, &VideoPlayer::frameChanged);
        player->play();
        // The picture has moved on from the first frame.
        (void)QTest::qWaitFor([&] { return frames.count() >= 2; }, kEditorHangMs);
        player->pause();
        (void)QTest::qWaitFor([&] { return !player->isPlaying(); }, kEditorHangMs);
    }
    return true;
}

// The player shows the position the editor is at.
void awaitPlayerAtEditorPosition(VideoEditorPageController& controller)
{
    (void)QTest::qWaitFor(
        [&] {
            const auto* player = controller.player();
            return player != nullptr
                && std::abs(wholeMilliseconds(player->position() - controller.editor().state().currentVideoDuration))
                <= 50;
        },
        kEditorHangMs);
}

// Pictured once `ready` holds (when given) after the arrangement.
QImage renderEditor(const QString& workDir, const std::function<void(VideoEditor*)>& arrange,
    const std::function<bool(VideoEditor*)>& ready = {})
{
    SceneHome home(workDir);
    useWorkFolderFFmpeg(workDir);
    auto* editor = new VideoEditor(makeTrimClip(workDir), std::make_shared<services::ValueNotifier<bool>>(false));
    bool arranged = false;
    const QImage image = PageScreenshot::render(
        editor,
        [&](engine::Navigator&) {
            if (settle(editor)) {
                arrange(editor);
                arranged = true;
            }
        },
        // An editor that never became ready leaves no picture to take.
        [&] { return arranged && (!ready || ready(editor)); });
    MediaProcessor::setInstance(nullptr);
    VideoThumbnail::setInstance(nullptr);
    return image;
}

const SceneProviderRegistration registration([](const QString& localeTag, const QString& workDir) {
    const auto locale
        = services::AppLocale::fromLanguageTag(localeTag).value_or(services::AppLocale { QStringLiteral("en"), {} });
    return QList<UiScene> {
        { QStringLiteral("trim_editor_selected_range"),
            [workDir, locale] {
                VideoEditor::setLocale(locale);
                // The start of the last picture the player handed to the screen after the drags.
                auto shown = std::make_shared<std::optional<Duration>>();
                return renderEditor(
                    workDir,
                    [shown](VideoEditor* editor) {
                        auto& controller = editor->page()->controller();
                        constexpr double w = VideoEditorPageController::kContentWidth;
                        dragHandle(controller.sliderController(), 0, w * 0.2);
                        dragHandle(controller.sliderController(), w, w * 0.7);
                        QObject::connect(controller.player(), &VideoPlayer::frameChanged, editor,
                            [shown](const QVideoFrame& frame) { *shown = Duration(frame.startTime()); });
                        controller.sliderController().tap(w * 0.35 + ThumbnailSliderController::kSideSpace);
                        awaitPlayerAtEditorPosition(controller);
                    },
                    // The picture at the tapped position is on screen, not only the player's position.
                    [shown](VideoEditor* editor) {
                        const Duration position = editor->page()->controller().editor().state().currentVideoDuration;
                        return shown->has_value() && std::abs(wholeMilliseconds(**shown - position)) <= 50;
                    });
            } },
        { QStringLiteral("trim_editor_after_erase"),
            [workDir, locale] {
                VideoEditor::setLocale(locale);
                return renderEditor(workDir, [](VideoEditor* editor) {
                    auto& controller = editor->page()->controller();
                    constexpr double w = VideoEditorPageController::kContentWidth;
                    controller.switchMode(EditorMode::erase);
                    controller.resetSelection();
                    // The reset's narrow range reaches the editor once the player has settled.
                    (void)QTest::qWaitFor(
                        [&] {
                            const auto& state = controller.editor().state();
                            return state.selectedRightDuration - state.selectedLeftDuration < std::chrono::seconds(1);
                        },
                        kEditorHangMs);
                    dragHandle(controller.sliderController(), w / 2 - 1, w * 0.3);
                    dragHandle(controller.sliderController(), w / 2 + 1, w * 0.6);
                    controller.confirm();
                    (void)QTest::qWaitFor(
                        [&] {
                            const auto& state = controller.editor().state();
                            return state.tempFilePaths.size() == 1 && state.thumbnailsFinished && !state.isLoading;
                        },
                        kEditorHangMs);
                    // The edited video is in the player and its first picture is shown.
                    (void)QTest::qWaitFor(
                        [&] {
                            const auto* player = controller.player();
                            return player != nullptr && player->isInitialized() && !player->size().isEmpty();
                        },
                        kEditorHangMs);
                });
            } },
    };
});

} // namespace

} // namespace vandrel::test_support
