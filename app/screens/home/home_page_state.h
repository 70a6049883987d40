#pragma once

#include "app/plugins/power_monitor/power_setting_observer.h"
#include "app/screens/mixin/high_load_mixin.h"
#include "app/screens/mixin/home_mixin.h"
#include "app/services/model/access_ip_result.h"
#include "app/services/model/vandrel_user.h"
#include "app/services/utility/broadcast_stream.h"
#include "app/views/common/avatar_loader.h"
#include "app/views/common/lazy_service.h"
#include "platform/engine/app/app_lifecycle.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vandrel::services {
class ActivityApi;
class AppConfig;
class AuthHandler;
class AutoLogout;
class IpRestriction;
class IpRestrictionApi;
class ProfileRepository;
class TaskExecutor;
} // namespace vandrel::services

namespace vandrel::screens {

// Home's logic: who is signed in, the two ways to begin a workflow, the task list and settings,
// and the session-wide services it starts and steers (IP guard, auto-logout guard, uploads). It
// follows the application lifecycle and the display's power state while pages lie over it.
//
// Made by the page with the page as its context (dialogs and pages open over it) and as its parent.
class HomePageState : public QObject, public engine::AppLifecycleObserver, public app_plugins::PowerSettingObserver {
    Q_OBJECT
public:
    explicit HomePageState(QWidget* context);
    ~HomePageState() override;

    // The start sequence; once.
    void start();

    // None while the profile has no user (during a logout).
    std::optional<services::VandrelUser> user() const;
    AvatarLoader& avatar() { return m_avatar; }
    bool isErrorDialogOpen() const { return m_errorDialogOpen; }

    void signAndLoadAvatar();
    void pushToNextPage(bool isCamera, QList<std::shared_ptr<services::VideoEntity>> videos);
    void taskPress();
    // Rebuilds home once settings closes: a UI language chosen there shows at once.
    QCoro::Task<void> settingPress();
    void logout(bool autoLogout = false);
    QCoro::Task<void> goCamera() { return m_home.goCamera(); }
    QCoro::Task<void> goGallery() { return m_home.goGallery(); }

    void didChangeAppLifecycleState(engine::AppLifecycleState state) override;
    void didChangeSessionDisplayState(app_plugins::SessionDisplayState state) override;

signals:
    // Anything the page shows changed.
    void changed();

private:
    QCoro::Task<void> onResumed();
    QCoro::Task<void> showError(int code, QString messageKey);

    QPointer<QWidget> m_context;
    LazyService<services::AppConfig> m_appConfig;
    LazyService<services::AuthHandler> m_authHandler;
    mutable LazyService<services::ProfileRepository> m_profileRepository;
    LazyService<services::TaskExecutor> m_taskExecutor;
    LazyService<services::AutoLogout> m_autoLogout;
    LazyService<services::IpRestriction> m_ipRestriction;
    LazyService<services::IpRestrictionApi> m_ipRestrictionApi;
    LazyService<services::ActivityApi> m_activityApi;
    std::shared_ptr<HighLoadMixin> m_highLoad = std::make_shared<HighLoadMixin>();
    HomeMixin m_home;
    AvatarLoader m_avatar;
    bool m_started = false;
    bool m_observing = false;
    std::optional<services::BroadcastStream<services::AccessIpResult>::SubscriptionId> m_ipAccessSubscription;
    bool m_errorDialogOpen = false;
};

} // namespace vandrel::screens
