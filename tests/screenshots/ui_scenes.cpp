/*
 * Builds the named screenshot scenes for one locale and work folder, each UiScene pairing a name
 * with a function that renders a page, mostly through PageScreenshot::render with an optional
 * arrangement step. Shared dialogs and views are pictured over plain white pages from
 * backgroundPage and viewPage, with caller texts from samplesFor, while their own texts come from
 * the translation files loaded by useLocale. Other files add scenes by constructing a
 * SceneProviderRegistration; uiScenes appends those providers' scenes after the built-in ones.
 * Helpers write the clip and thumbnail the media scenes need into the work folder.
 */
#include "tests/screenshots/ui_scenes.h"

#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/views/common/error_dialog.h"
#include "app/views/common/message_dialog.h"
#include "app/views/common/page_dialog.h"
#include "app/views/common/progress_dialog.h"
#include "app/views/common/selection_view.h"
#include "app/views/common/shimmer.h"
#include "app/views/common/single_thumbnail_view.h"
#include "app/views/common/video_view.h"
#include "app/views/desktop/filter_text_field.h"
#include "app/views/desktop/html_text.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/support/wait_bound.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace vandrel::test_support {

using namespace screens;
using services::translate;

namespace {

// Sample texts for what callers pass in; the dialogs' own texts come from the translation files.
struct Samples {
    // samplesFor fills these fields by position, so the order of its braced lists must match the
    // order declared here.
    QString pageTitle;
    QString messageTitle;
    QString message;
    QString cancel;
    QString confirm;
    QString question;
    QString yes;
    QString no;
    QString workspaceTitle;
    QString workspace;
    QString languageTitle;
    QString language;
    QString search;
    QString typed;
    // Holds <b> markup, shown through HtmlText next to the question.
    QString position;
};

Samples samplesFor(const QString& localeTag)
{
    // Only the exact tag zh-CN gets the Chinese set; every other tag, known or not, gets the
    // English one.
    if (localeTag == QStringLiteral("zh-CN")) {
        return { QStringLiteral("创建工作流"), QStringLiteral("发现新版本"),
            QStringLiteral("新版本 4.32.0 已可用。更新后即可使用最新功能。"), QStringLiteral("取消"),
            QStringLiteral("更新"), QStringLiteral("确定要<b>取消</b>此工作流吗？已编辑的内容将会丢失。"),
            QStringLiteral("确定"), QStringLiteral("返回"), QStringLiteral("工作区"),
            QStringLiteral("生产线培训 · 第二车间"), QStringLiteral("工作流语言"), QStringLiteral("中文"),
            QStringLiteral("搜索工作区"), QStringLiteral("培训"), QStringLiteral("视频 <b>2</b> / <b>5</b>") };
    }
    return { QStringLiteral("Create workflow"), QStringLiteral("New version available"),
        QStringLiteral("Version 4.32.0 is available. Update to get the latest features."), QStringLiteral("Cancel"),
        QStringLiteral("Update"),
        QStringLiteral("Do you really want to <b>cancel</b> this workflow? Your edits will be lost."),
        QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Workspace"),
        QStringLiteral("Assembly line training · Hall 2"), QStringLiteral("Workflow language"),
        QStringLiteral("English"), QStringLiteral("Search workspaces"), QStringLiteral("train"),
        QStringLiteral("Video <b>2</b> of <b>5</b>") };
}

// The page the dialogs open over.
QWidget* backgroundPage(const QString& title)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("screenshot_page"));
    // Without auto-fill the palette's Window colour would not be painted, and the page would show
    // whatever lies beneath it.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 30, 40, 30);
    auto* heading = new QLabel(title);
    QFont font = heading->font();
    font.setPixelSize(24);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    // The stretch keeps the heading at the top; viewPage relies on the heading being layout item
    // 0.
    layout->addStretch(1);
    return page;
}

// A white page holding the views, centred in a column of the given width.
QWidget* viewPage(const QList<QWidget*>& views, int width = 520)
{
    // Reuses backgroundPage for its white palette and margins, then replaces the heading.
    auto* page = backgroundPage(QString());
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // Item 0 is the empty heading; taking it leaves only the stretch, and deleteLater frees the
    // label once control returns to the event loop.
    layout->takeAt(0)->widget()->deleteLater();
    auto* column = new QWidget;
    column->setFixedWidth(width);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(16);
    for (auto* view : views) {
        columnLayout->addWidget(view);
    }
    // The column goes in at index 0 and a stretch is then put before it, giving stretch, column,
    // stretch: the column is centred vertically, and AlignHCenter centres it horizontally.
    layout->insertWidget(0, column, 0, Qt::AlignHCenter);
    layout->insertStretch(0, 1);
    return page;
}

} // namespace

// A 3-second 640x360 clip at 25 fps with no audio, made once per work folder and reused by later
// calls.
QString makeClip(const QString& workDir)
{
    const QString path = QDir(workDir).filePath(QStringLiteral("preview.mp4"));
    if (QFileInfo::exists(path)) {
        return path;
    }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-t", "3", "-pix_fmt", "yuv420p",
            path });
    // Waits up to 30 000 ms for the encode so the file exists before VideoView opens it.
    ffmpeg.waitForFinished(30000);
    return path;
}

// Draws a 160x90 picture, a vertical gradient over the whole area with a band over the bottom 30
// rows (y 60 to 89), and rewrites the JPEG at quality 90 on every call.
QString makeThumbnail(const QString& workDir)
{
    const QString path = QDir(workDir).filePath(QStringLiteral("thumbnail_01.jpg"));
    QImage image(160, 90, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 90);
    sky.setColorAt(0, QColor(0x64, 0xb5, 0xf6));
    sky.setColorAt(1, QColor(0x1e, 0x88, 0xe5));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(0, 60, 160, 30), QColor(0x43, 0xa0, 0x47));
    painter.end();
    image.save(path, "JPG", 90);
    return path;
}

// Loads only the application's translation folder; the timeline editor scenes re-initialise with
// their editor folder added.
void useLocale(const QString& localeTag)
{
    const auto locale
        = services::AppLocale::fromLanguageTag(localeTag).value_or(services::AppLocale { QStringLiteral("en"), {} });
    services::Localization::instance().initialize({ services::AppConfig::supportedLocales(),
        { qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/assets/translations" },
        services::AppLocale { QStringLiteral("en"), {} }, locale, QString() });
}

// Matches by prefix: "timeline_editor_hint" starts with "timeline_editor_" and is rendered at both
// sizes, while "progress_dialog" matches none and gets only the standard size.
bool followsWindowWidth(const QString& sceneName)
{
    static const QStringList prefixes { QStringLiteral("home_page"), QStringLiteral("task_page_"),
        QStringLiteral("setting_page"), QStringLiteral("create_setting_page_"), QStringLiteral("create_select_"),
        QStringLiteral("login_sso_page"), QStringLiteral("recorder_"), QStringLiteral("timeline_editor_"),
        QStringLiteral("trim_editor_") };
    return std::any_of(
        prefixes.cbegin(), prefixes.cend(), [&](const QString& prefix) { return sceneName.startsWith(prefix); });
}

// For example, scene "shimmer" in "en" gives shimmer_en.png at the standard size, and
// shimmer_en_1920x1080.png in a 1920x1080 window.
QString screenshotFileName(const QString& sceneName, const QString& localeTag, QSize window)
{
    QString name = sceneName + QLatin1Char('_') + localeTag;
    if (window != PageScreenshot::kWindowSize) {
        name += QStringLiteral("_%1x%2").arg(window.width()).arg(window.height());
    }
    return name + QStringLiteral(".png");
}

// A function-local static is created on first use, so the list exists before any registration
// object in another file calls its constructor, whatever order static initialisation takes.
static QList<SceneProvider>& sceneProviders()
{
    static QList<SceneProvider> providers;
    return providers;
}

// Appends in construction order; nothing removes a provider once it is added.
SceneProviderRegistration::SceneProviderRegistration(SceneProvider provider)
{
    sceneProviders().append(std::move(provider));
}

QList<UiScene> uiScenes(const QString& localeTag, const QString& workDir)
{
    // Captured by value in each scene's lambda, so the scenes stay usable after uiScenes returns.
    const Samples s = samplesFor(localeTag);
    QList<UiScene> scenes;

    scenes.append({ QStringLiteral("progress_dialog"), [s] {
                       return PageScreenshot::render(backgroundPage(s.pageTitle), [](engine::Navigator&) {
                           ProgressDialog::show(translate(QStringLiteral("home_page__logout_dialog_message")));
                       });
                   } });
    scenes.append({ QStringLiteral("error_dialog"), [s] {
                       return PageScreenshot::render(backgroundPage(s.pageTitle), [](engine::Navigator& navigator) {
                           // The ErrorDialog is built as a temporary and shown over the
                           // navigator's current page.
                           ErrorDialog(navigator.currentPage(),
                               services::AppError { 206, translate(QStringLiteral("error_206_login_session_expired")) },
                               QStringLiteral("OK"))
                               .show();
                       });
                   } });
    scenes.append({ QStringLiteral("message_dialog"), [s] {
                       return PageScreenshot::render(backgroundPage(s.pageTitle), [s](engine::Navigator& navigator) {
                           MessageDialog::show(navigator.currentPage(), s.message, s.messageTitle, s.cancel, s.confirm);
                       });
                   } });
    scenes.append({ QStringLiteral("message_dialog_single_button"), [s] {
                       return PageScreenshot::render(backgroundPage(s.pageTitle), [s](engine::Navigator& navigator) {
                           MessageDialog::show(navigator.currentPage(),
                               translate(QStringLiteral("error_202_network_failed")), s.messageTitle);
                       });
                   } });
    scenes.append({ QStringLiteral("page_dialog"), [s] {
                       return PageScreenshot::render(backgroundPage(s.pageTitle), [s](engine::Navigator& navigator) {
                           // The question's <b> markup is rendered by HtmlText, centred inside the
                           // dialog.
                           auto* question = new HtmlText(s.question);
                           question->setAlignment(Qt::AlignCenter);
                           (new PageDialog(navigator.currentPage(), question, nullptr, s.yes, s.no))->show();
                       });
                   } });
    scenes.append({ QStringLiteral("selection_view"),
        [s] {
            // Three rows: two with a chosen value and a third passing no value, so both forms of
            // the view appear.
            return PageScreenshot::render(viewPage({
                new SelectionView(
                    QStringLiteral("create_page__workspace"), s.workspaceTitle, s.workspace, QIcon(), [] {}),
                new SelectionView(QStringLiteral("create_page__language"), s.languageTitle, s.language, QIcon(), [] {}),
                new SelectionView(QStringLiteral("create_page__empty"), s.languageTitle, QString(), QIcon(), [] {}),
            }));
        } });
    scenes.append({ QStringLiteral("shimmer"), [] {
                       auto* box = new QLabel;
                       box->setFixedSize(480, 120);
                       box->setAutoFillBackground(true);
                       box->setStyleSheet(QStringLiteral("background: #e0e0e0; border-radius: 8px;"));
                       // The grey box is wrapped by the shimmer, which is the only widget placed
                       // on the page.
                       auto* shimmer = Shimmer::fromColors(QColor(0xe0, 0xe0, 0xe0), box, QColor(0xfa, 0xfa, 0xfa));
                       return PageScreenshot::render(viewPage({ shimmer }));
                   } });
    scenes.append({ QStringLiteral("single_thumbnail_view"), [workDir] {
                       const QString thumbnail = makeThumbnail(workDir);
                       auto* row = new QWidget;
                       auto* layout = new QHBoxLayout(row);
                       layout->setSpacing(12);
                       // Four tiles: index 0 is never given info, 1 is selected, 2 carries a
                       // longer duration text and 3 has no duration at all.
                       auto* loading = new SingleThumbnailView(0, false, [](int) {});
                       auto* selected = new SingleThumbnailView(1, true, [](int) {});
                       selected->setInfo(QStringList { thumbnail }, QStringLiteral("00:42"));
                       auto* loaded = new SingleThumbnailView(2, false, [](int) {});
                       loaded->setInfo(QStringList { thumbnail }, QStringLiteral("62:05"));
                       auto* noDuration = new SingleThumbnailView(3, false, [](int) {});
                       noDuration->setInfo(QStringList { thumbnail }, std::nullopt);
                       for (auto* tile : { loading, selected, loaded, noDuration }) {
                           layout->addWidget(tile);
                       }
                       layout->addStretch(1);
                       return PageScreenshot::render(viewPage({ row }));
                   } });
    scenes.append({ QStringLiteral("video_view"), [workDir] {
                       auto* view = new VideoView(makeClip(workDir));
                       view->setFixedSize(480, 270);
                       return PageScreenshot::render(viewPage({ view }), [view](engine::Navigator&) {
                           // Shown with a frame: play until the first one arrives, then pause.
                           if (!QTest::qWaitFor([view] { return !view->isLoading(); }, kHangMs)) {
                               return;
                           }
                           // Playing until the sink holds a valid frame, then pausing, leaves a
                           // still picture instead of an empty view.
                           view->player()->play();
                           (void)QTest::qWaitFor(
                               [view] { return view->player()->videoSink()->videoFrame().isValid(); }, kHangMs);
                           view->player()->pause();
                       });
                   } });
    scenes.append({ QStringLiteral("filter_text_field"), [s] {
                       auto* empty = new FilterTextField(
                           s.search, [] {}, [](const QString&) {});
                       auto* typed = new FilterTextField(
                           s.search, [] {}, [](const QString&) {});
                       typed->setText(s.typed);
                       return PageScreenshot::render(viewPage({ empty, typed }));
                   } });
    scenes.append({ QStringLiteral("html_text"), [s] {
                       return PageScreenshot::render(viewPage({ new HtmlText(s.position), new HtmlText(s.question) }));
                   } });
    // Provider scenes follow the built-in ones, in the order their registrations were constructed.
    for (const auto& provider : sceneProviders()) {
        scenes.append(provider(localeTag, workDir));
    }
    return scenes;
}

} // namespace vandrel::test_support
