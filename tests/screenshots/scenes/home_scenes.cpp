// Home (also with the recorder's failure to save), the upload task list, settings, the UI-language
// page, the auto-logout dialog, the IP-restriction page and the alert page, on scripted services.

#include "tests/app/screens/home/home_fakes.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"
#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/fakes/fake_connectivity.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/fakes/guard_fakes.h"
#include "tests/support/fakes/upload_fakes.h"

#include "app/screens/guard/alert_page_dialog.h"
#include "app/screens/guard/auto_logout_dialog.h"
#include "app/screens/guard/ip_restriction_dialog.h"
#include "app/screens/home/home_page.h"
#include "app/screens/settings/setting_page.h"
#include "app/screens/settings/setting_select_ui_language_page.h"
#include "app/screens/task_list/task_page.h"
#include "app/services/api/activity_api.h"
#include "app/services/api/sign_api.h"
#include "app/services/config/app_config.h"
#include "app/services/guard/auto_logout.h"
#include "app/services/guard/ip_restriction.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor_impl.h"
#include "app/services/upload/permanent_task_repository.h"
#include "app/views/common/error_dialog.h"
#include "platform/engine/navigation/navigator.h"

#include <QDir>
#include <QPainter>

namespace vandrel::test_support {

namespace {

using namespace services;
using home_test::QuietActivityApi;
using home_test::QuietSignApi;
using home_test::RecordingAutoLogout;
using home_test::RecordingIpRestriction;

// An executor that shows one task running at a fixed step.
class ShownExecutor : public TaskExecutor {
public:
    // Reports running only while `running` holds a process; the control methods do nothing.
    TaskExecutorStatus status() const override
    {
        return running ? TaskExecutorStatus::running : TaskExecutorStatus::idle;
    }
    void start() override { }
    void stop() override { }
    void processOver() override { }
    void updateProgress(double) override { }
    std::optional<RunningProcess> getRunningProcess() const override { return running; }
    // Listener ids count up from 1; listeners are never called.
    ListenerId addListener(Listener) override { return ++m_nextId; }
    void removeListener(ListenerId) override { }

    // Public so fillQueue can put a task on show at a fixed progress.
    std::optional<RunningProcess> running;

private:
    ListenerId m_nextId = 0;
};

// The two services a scene touches after registration, returned so a scene can fill the queue or
// set the running task.
struct SceneServices {
    std::shared_ptr<PermanentTaskRepository> queue;
    std::shared_ptr<ShownExecutor> executor;
};

// Any tag other than "zh-CN" gets the English text; both literals are read as UTF-8.
QString sample(const QString& localeTag, const char* english, const char* chinese)
{
    return localeTag == QStringLiteral("zh-CN") ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

// The signed-in user's services, scripted; every scene starts from a fresh set.
SceneServices registerServices(const QString& localeTag, const QString& flavor)
{
    auto& locator = ServiceLocator::instance();
    // Earlier registrations are cleared first; withServices clears them again after the render.
    locator.reset();
    // The flavor defaults to "GlobalProd"; the China settings scene passes "ChinaProd".
    auto config = std::make_shared<AppConfig>(flavor);
    locator.registerSingleton<AppConfig>(config);
    auto auth = std::make_shared<FakeAuthHandler>();
    auth->signedIn = true;
    locator.registerSingleton<AuthHandler>(auth);
    auto profile = std::make_shared<FakeProfileRepository>();
    VandrelUser user;
    user.id = QStringLiteral("user-editor");
    user.displayName = sample(localeTag, "Erin Editor", "李晓明");
    user.email = QStringLiteral("erin.editor@example.com");
    user.organization = QStringLiteral("org-example");
    user.role = QStringLiteral("editor");
    profile->current = user;
    locator.registerSingleton<ProfileRepository>(profile);
    locator.registerSingleton<SignApi>(std::make_shared<QuietSignApi>());
    locator.registerSingleton<ActivityApi>(std::make_shared<QuietActivityApi>());
    locator.registerSingleton<AutoLogout>(std::make_shared<RecordingAutoLogout>());
    locator.registerSingleton<IpRestriction>(std::make_shared<RecordingIpRestriction>());
    auto ipApi = std::make_shared<FakeIpRestrictionApi>();
    AccessIpResult refused;
    // IP checks answer at once with a default-constructed result.
    ipApi->immediate = refused;
    locator.registerSingleton<IpRestrictionApi>(ipApi);
    auto network = std::make_shared<NetworkMonitorImpl>(std::make_shared<FakeConnectivity>());
    // QCoro::waitFor runs an event loop until the coroutine finishes, so the monitor is
    // initialized before it is registered and any page reads it.
    QCoro::waitFor(network->initialize());
    locator.registerSingleton<NetworkMonitor>(network);
    SceneServices services { std::make_shared<PermanentTaskRepository>(std::make_shared<FakeLocalStorage>()),
        std::make_shared<ShownExecutor>() };
    // The queue's storage is likewise initialized before the queue is registered.
    QCoro::waitFor(services.queue->initialize());
    locator.registerSingleton<TaskRepository>(services.queue);
    locator.registerSingleton<TaskExecutor>(services.executor);
    return services;
}

// A video still: a coloured frame with a shape, as a thumbnail file.
QString thumbnail(const QString& workDir, const QString& name, const QColor& color)
{
    // A 320 x 180 frame with a lighter circle of radius 50 centred at (110, 95) and a darker 90 x
    // 80 box at (180, 60), so each colour gives a distinct still.
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color.lighter(160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(110, 95), 50, 50);
    painter.setBrush(color.darker(150));
    painter.drawRect(180, 60, 90, 80);
    painter.end();
    const QString path = QDir(workDir).filePath(name + QStringLiteral(".png"));
    // The save result is not checked; the path is returned either way.
    image.save(path);
    return path;
}

UploadTask queued(const QString& workDir, const QString& id, const QString& name, const QColor& color)
{
    // The video path is only a name in the work directory; no file is written for it here. Fields
    // not named keep their defaults.
    return UploadTask { .id = id,
        .name = name,
        .video = QDir(workDir).filePath(id + QStringLiteral(".mp4")),
        .image = thumbnail(workDir, id, color),
        .videoDuration = 83.4 };
}

// The render must finish within this call, because the locator is reset as soon as it returns.
QImage withServices(const QString& localeTag, const std::function<QImage(SceneServices&)>& render,
    const QString& flavor = QStringLiteral("GlobalProd"))
{
    auto services = registerServices(localeTag, flavor);
    const QImage image = render(services);
    ServiceLocator::instance().reset();
    return image;
}

QWidget* plainPage()
{
    // autoFillBackground makes the widget paint its palette's Window colour, so dialogs appear
    // over plain white.
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    return page;
}

void fillQueue(SceneServices& services, const QString& localeTag, const QString& workDir, bool failed)
{
    // Three tasks: task-1 is marked succeeded, task-2 either failed or running an upload at 62.4,
    // and task-3 is left as added.
    QList<UploadTask> tasks {
        queued(workDir, "task-1", sample(localeTag, "Assembly line start-up", "装配线启动"), QColor(0x3b, 0x6e, 0xa8)),
        queued(workDir, "task-2", sample(localeTag, "Changing the filter", "更换过滤器"), QColor(0x5e, 0x8c, 0x4a)),
        queued(workDir, "task-3", sample(localeTag, "Safety check before welding", "焊接前安全检查"),
            QColor(0xa8, 0x6a, 0x3b)),
    };
    QCoro::waitFor(services.queue->addTasks(tasks));
    QCoro::waitFor(services.queue->updateToSucceed("task-1", "wf-1"));
    if (failed) {
        QCoro::waitFor(services.queue->updateToFailed("task-2", 333, "UploadVideo Error"));
    } else {
        services.executor->running = RunningProcess { "task-2", 62.4, TaskExecutorProcess::uploadVideo };
    }
}

const SceneProviderRegistration registration([](const QString& localeTag, const QString& workDir) {
    QList<UiScene> scenes;
    scenes.append({ QStringLiteral("home_page"), [localeTag] {
                       return withServices(
                           localeTag, [](SceneServices&) { return PageScreenshot::render(new screens::HomePage); });
                   } });
    scenes.append({ QStringLiteral("task_page_empty"), [localeTag] {
                       return withServices(
                           localeTag, [](SceneServices&) { return PageScreenshot::render(new screens::TaskPage); });
                   } });
    // Registers one scene per value: task_page_running and task_page_failed.
    for (const bool failed : { false, true }) {
        scenes.append({ failed ? QStringLiteral("task_page_failed") : QStringLiteral("task_page_running"),
            [localeTag, workDir, failed] {
                // Captures by reference, which is valid because withServices calls this lambda
                // before returning.
                return withServices(localeTag, [&](SceneServices& services) {
                    fillQueue(services, localeTag, workDir, failed);
                    return PageScreenshot::render(new screens::TaskPage);
                });
            } });
    }
    scenes.append({ QStringLiteral("setting_page"), [localeTag] {
                       return withServices(
                           localeTag, [](SceneServices&) { return PageScreenshot::render(new screens::SettingPage); });
                   } });
    // The China region adds the two legal rows.
    scenes.append({ QStringLiteral("setting_page_china"), [localeTag] {
                       return withServices(
                           localeTag, [](SceneServices&) { return PageScreenshot::render(new screens::SettingPage); },
                           QStringLiteral("ChinaProd"));
                   } });
    scenes.append({ QStringLiteral("setting_select_ui_language_page"), [localeTag] {
                       return withServices(localeTag, [](SceneServices&) {
                           return PageScreenshot::render(new screens::SettingSelectUiLanguagePage);
                       });
                   } });
    // The recorder could not save and closed to home, which says so.
    scenes.append(
        { QStringLiteral("home_page_recording_not_saved"), [localeTag, workDir] {
             return withServices(localeTag, [&workDir](SceneServices&) {
                 return PageScreenshot::render(new screens::HomePage, [&workDir](engine::Navigator& navigator) {
                     services::AppError error;
                     error.code = 619;
                     // The path is built under the work directory with native separators, so the
                     // message matches the platform it renders on.
                     error.message = QStringLiteral("Saving video failed, the recorded parts are kept in ")
                         + QDir::toNativeSeparators(QDir(workDir).filePath(
                             QStringLiteral("Documents/VandrelCapture/result/unsaved_1765800000000")));
                     screens::ErrorDialog(navigator.currentPage(), error, QStringLiteral("OK")).show();
                 });
             });
         } });
    scenes.append({ QStringLiteral("auto_logout_dialog"), [localeTag] {
                       return withServices(localeTag, [](SceneServices&) {
                           return PageScreenshot::render(new screens::HomePage, [](engine::Navigator& navigator) {
                               // Created with 60 and ticked 13 times, so the dialog is pictured
                               // after thirteen ticks rather than at its start.
                               auto* dialog = new screens::AutoLogoutDialog(navigator.currentPage(), 60);
                               dialog->show();
                               for (int i = 0; i < 13; ++i) {
                                   dialog->tick();
                               }
                           });
                       });
                   } });
    scenes.append({ QStringLiteral("auto_logout_dialog_expired"), [localeTag] {
                       return withServices(localeTag, [](SceneServices&) {
                           return PageScreenshot::render(plainPage(), [](engine::Navigator& navigator) {
                               // The expired variant comes from a factory and is shown over a
                               // blank white page instead of home.
                               screens::AutoLogoutDialog::expired(navigator.currentPage())->show();
                           });
                       });
                   } });
    scenes.append({ QStringLiteral("ip_restriction_dialog"), [localeTag] {
                       return withServices(localeTag, [](SceneServices&) {
                           return PageScreenshot::render(plainPage(), [](engine::Navigator& navigator) {
                               // Shown through a static call with the current page as parent and
                               // an address for the dialog to display.
                               screens::IpRestrictionDialog::show(
                                   navigator.currentPage(), QStringLiteral("203.0.113.9"));
                           });
                       });
                   } });
    scenes.append({ QStringLiteral("alert_page_dialog"), [localeTag] {
                       return withServices(localeTag, [localeTag](SceneServices&) {
                           // The alert is pushed as the page itself rather than opened over
                           // another one; its callback does nothing.
                           auto* page = new screens::AlertPageDialog(
                               sample(localeTag, "Find your company domain", "查找公司域名"),
                               sample(localeTag, "Please ask your administrator for your company's domain.",
                                   "请向管理员询问贵公司的域名。"),
                               QStringLiteral("OK"), [] {});
                           return PageScreenshot::render(page);
                       });
                   } });
    return scenes;
});

} // namespace

} // namespace vandrel::test_support
