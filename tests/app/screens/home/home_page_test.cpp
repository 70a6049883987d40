// Home on the real services against localcloud: its start for an editor and for a viewer, the
// lifecycle and display handling, the logout sequence and the two home actions.

#include "tests/app/screens/home/home_fakes.h"
#include "tests/app/screens/home/home_suite.h"
#include "tests/app/screens/home/recording_auth_handler.h"
#include "tests/app/services/upload/clip_fixture.h"

#include "app/recorder/recorder_result.h"
#include "app/recorder/save2gallery.h"
#include "app/screens/create/create_setting_page.h"
#include "app/screens/guard/auto_logout_dialog.h"
#include "app/screens/home/home_page.h"
#include "app/screens/home/home_page_state.h"
#include "app/services/api/ip_restriction_api.h"
#include "app/services/config/app_config.h"
#include "app/services/guard/auto_logout_impl.h"
#include "app/services/guard/ip_restriction.h"
#include "app/services/upload/task_executor.h"
#include "app/services/upload/task_repository.h"
#include "app/views/common/progress_dialog.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>

using vandrel::test_support::awaitTask;

namespace vandrel::home_test {
namespace {

// The returned pointer is kept only so the shared cloud environment is registered with gtest
// during static initialization, before any test runs.
const auto* const sharedCloud = testing::AddGlobalTestEnvironment(new SharedCloud);

using namespace services;
using engine::AppLifecycle;
using engine::AppLifecycleState;
using screens::HomePage;

class LifecycleRecorder : public engine::AppLifecycleObserver {
public:
    // Registered for exactly the recorder's lifetime, so states are captured only while it is in
    // scope.
    LifecycleRecorder() { AppLifecycle::instance().addObserver(this); }
    ~LifecycleRecorder() override { AppLifecycle::instance().removeObserver(this); }
    // States are kept in delivery order so a whole step can be compared against an expected
    // sequence.
    void didChangeAppLifecycleState(AppLifecycleState state) override { states.push_back(state); }
    std::vector<AppLifecycleState> states;
};

class HomePageTest : public HomeSuite {
protected:
    void TearDown() override
    {
        // Returns the process-wide lifecycle to resumed, so a test that ended paused or with the
        // display off does not start the next test in the background.
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
        HomeSuite::TearDown();
    }

    // Replaces the registered session with one that records its sign-out; the services built at
    // start-up keep the real one, which it wraps.
    std::shared_ptr<RecordingAuthHandler> recordSession()
    {
        // The recorder wraps whatever is registered now, so call this after signIn. Objects that
        // already hold the old handler keep calling it directly.
        auto recording = std::make_shared<RecordingAuthHandler>(locate<AuthHandler>());
        ServiceLocator::instance().registerSingleton<AuthHandler>(recording);
        return recording;
    }

    HomePage* openHome()
    {
        auto* home = new HomePage;
        // Clearing the route stack makes home the only page, so later back and logout checks start
        // from a known stack.
        navigator->clearAndShowRoute(home);
        return home;
    }

    std::shared_ptr<AutoLogoutImpl> autoLogout()
    {
        // The cast yields null if the registered guard is not AutoLogoutImpl, and the callers
        // dereference the result without a check.
        return std::dynamic_pointer_cast<AutoLogoutImpl>(locate<AutoLogout>());
    }

    bool waitForGuardIdle()
    {
        // Polls for up to 10 s. Reaching idle is the sign that start has finished setting up the
        // guard.
        return QTest::qWaitFor([&] { return autoLogout()->status() == AutoLogoutStatus::idle; }, 10000);
    }

    QList<QWidget*> errorDialogs() const
    {
        QList<QWidget*> open;
        // Dialogs are found by object name anywhere under the navigator. Hidden ones are filtered
        // out, so the count reflects only dialogs on screen.
        for (auto* dialog : navigator->findChildren<QWidget*>(QStringLiteral("error_dialog"))) {
            if (dialog->isVisible()) {
                open << dialog;
            }
        }
        return open;
    }

    QString errorTitle() const
    {
        const auto dialogs = errorDialogs();
        // Returns an empty title when no dialog is open, so a wait for a particular title simply
        // keeps polling. Only the first open dialog is read.
        return dialogs.isEmpty() ? QString()
                                 : dialogs.front()->findChild<QLabel*>(QStringLiteral("error_dialog__title"))->text();
    }

    void pauseAndResume()
    {
        // The full inactive, paused, inactive, resumed order is the background round trip the
        // other tests also feed.
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::paused);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
    }
};

TEST_F(HomePageTest, EditorHomeGreetsTheUserAndStartsTheSessionServices)
{
    signIn(cloud().editor());
    auto* home = openHome();

    EXPECT_TRUE(find<QLabel>("home_page__greeting")->text().contains("<b>Erin Editor</b>"));
    for (const char* label : { "home_page__setting_page_button", "home_page__task_page_button",
             "home_page__gallery_button", "home_page__camera_button" }) {
        auto* control = find<QToolButton>(label);
        ASSERT_NE(control, nullptr) << label;
        EXPECT_EQ(control->accessibleName(), QString(label));
    }
    // These three requests are the session services that start begins for an editor: the IP check,
    // the last-interaction report and the organisation settings.
    EXPECT_TRUE(waitForRequest("/admin/v1/permission/check-ip-access"));
    EXPECT_TRUE(waitForRequest("/admin/v1/admin/user/last-interaction"));
    EXPECT_TRUE(waitForRequest("/admin/admin/organization/settings"));
    EXPECT_EQ(locate<IpRestriction>()->status(), IpRestrictionStatus::detect);
    // The organisation allows auto logout after 15 minutes: the guard counts.
    ASSERT_TRUE(waitForGuardIdle());
    // 15 minutes × 60 = 900 seconds, as set in the seeded organisation.
    EXPECT_EQ(autoLogout()->timeoutSeconds(), 15 * 60);
    // The avatar is signed by the service, then loaded from the signed address.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !home->state().avatar().image().isNull(); }, 10000));
    EXPECT_TRUE(home->state().avatar().imageUrl()->toString().contains("Signature="));
    // An allowed IP check signs and loads the avatar again.
    const auto signings = requestCount("/sign/sign");
    AccessIpResult allowed;
    allowed.allowed = true;
    // Pushing into the API's stream delivers an IP check answer without any request to the cloud.
    locate<IpRestrictionApi>()->accessResultStream().add(allowed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestCount("/sign/sign") > signings; }, 5000));
    EXPECT_TRUE(errorDialogs().isEmpty());
}

TEST_F(HomePageTest, ListAndAvatarButtonsOpenTheTaskListAndSettingsAndTheirBackButtonsReturn)
{
    signIn(cloud().editor());
    openHome();
    // Each pair is a home button and the object name of the page it opens. That page's back button
    // is found by the pattern "<page>__back_button".
    const std::pair<const char*, const char*> routes[] = {
        { "home_page__task_page_button", "task_page" },
        { "home_page__setting_page_button", "setting_page" },
    };
    for (const auto& [button, page] : routes) {
        find<QToolButton>(button)->click();
        ASSERT_TRUE(waitForPage(page));
        // Asserting on the page inside the loop stops the run at the first route that fails to
        // return, and names that route.
        navigator->currentPage()->findChild<QToolButton*>(QString(page) + "__back_button")->click();
        ASSERT_TRUE(waitForPage("home_page")) << page;
    }
}

TEST_F(HomePageTest, RefusedAddressBlocksHomeWithTheIpPageUntilARefreshIsAllowed)
{
    // Rewrites allowedIps of the seed's first organisation; the local cloud answers later checks
    // from the patched seed.
    const auto setAllowedIps = [](Json allowed) {
        auto organizations = cloud().seed()["organizations"];
        organizations[0]["allowedIps"] = std::move(allowed);
        cloud().patchSeed({ { "organizations", organizations } });
    };
    setAllowedIps(Json::array({ "198.51.100.1" }));
    signIn(cloud().editor());
    openHome();
    ASSERT_TRUE(waitForPage("ip_restriction_dialog"));
    EXPECT_TRUE(find<QLabel>("ip_restriction_dialog__ip_message")->text().contains("127.0.0.1"));
    auto* refresh = find<QPushButton>("ip_restriction_dialog__refresh_button");

    // Still refused: the page stays once the refresh has its answer.
    int refusals = 0;
    auto& results = locate<IpRestrictionApi>()->accessResultStream();
    // Counts every answer that is not an explicit allow, so the wait ends once the refresh has
    // come back refused.
    const auto listening = results.listen([&refusals](const AccessIpResult& result) {
        if (result.allowed != true) {
            ++refusals;
        }
    });
    refresh->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refusals > 0; }, 5000));
    // The listener is removed before the second refresh, so the callback's reference to the local
    // counter is not used after this point.
    results.cancel(listening);
    EXPECT_EQ(currentPageName(), "ip_restriction_dialog");

    // Allowed: the page closes and home signs its avatar again.
    setAllowedIps(nullptr);
    const auto signings = requestCount("/sign/sign");
    refresh->click();
    ASSERT_TRUE(waitForPage("home_page"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestCount("/sign/sign") > signings; }, 5000));
}

TEST_F(HomePageTest, ViewerGetsError208AndItsButtonLogsOut)
{
    signIn(cloud().viewer());
    openHome();
    // The viewer's error dialog is polled for rather than a page, since it opens over home.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errorDialogs().isEmpty(); }, 5000));
    EXPECT_EQ(errorTitle(), "Error 208");
    // Nothing of the session starts for a viewer: each step would have begun before the dialog.
    EXPECT_EQ(requestCount("/admin/v1/permission/check-ip-access"), 0u);
    EXPECT_EQ(requestCount("/admin/v1/admin/user/last-interaction"), 0u);
    EXPECT_EQ(requestCount("/admin/admin/organization/settings"), 0u);
    EXPECT_EQ(locate<IpRestriction>()->status(), IpRestrictionStatus::suspend);

    errorDialogs().front()->findChild<QPushButton*>("error_dialog__ok_button")->click();
    ASSERT_TRUE(waitForLoginPage());
    // A logout chosen from the dialog shows no logged-out notice, so the login page is the only
    // route.
    EXPECT_FALSE(loggedOutNoticeShown());
    EXPECT_EQ(navigator->routeCount(), 1);
    EXPECT_FALSE(locate<AuthHandler>()->isSignedIn());
}

struct ResumeCase {
    const char* name;
    // Seconds from now until expiry; a negative value has already passed.
    qint64 expiresInSeconds;
    // The zone the expiry is written in: its wall-clock text must not decide.
    int utcOffsetSeconds;
    bool expired;
};

class HomeResume : public HomePageTest, public testing::WithParamInterface<ResumeCase> { };

TEST_P(HomeResume, KeepsAValidSessionAndEndsAnExpiredOneWithError206)
{
    signIn(cloud().editor());
    auto session = recordSession();
    // The expiry is computed in UTC and then re-expressed at the offset: the instant is unchanged
    // and only its wall-clock text moves. For "expired_written_far_east", −1800 s at +14 h reads
    // 13.5 h later than UTC now but is still 30 minutes past.
    const auto expiry = QDateTime::currentDateTimeUtc()
                            .addSecs(GetParam().expiresInSeconds)
                            .toOffsetFromUtc(GetParam().utcOffsetSeconds);
    // The recording handler reports this expiry in place of the real token's.
    session->expiryOverride = expiry;
    openHome();
    ASSERT_TRUE(waitForGuardIdle());

    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::paused);
    // Pausing puts the guard in the background, which removes its warning timer.
    EXPECT_FALSE(autoLogout()->hasWarningTimer()) << "paused sends the guard to the background";
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
    // A resume triggers a session refresh whatever the expiry is; the branch below then checks
    // what followed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->refreshCount > 0; }, 5000));
    if (!GetParam().expired) {
        // The guard back in the foreground is the resume's last step: no 206 came before it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return autoLogout()->hasWarningTimer(); }, 5000));
        EXPECT_TRUE(errorDialogs().isEmpty());
        EXPECT_EQ(currentPageName(), "home_page");
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errorDialogs().isEmpty(); }, 5000));
    EXPECT_EQ(errorTitle(), "Error 206");
    // Another resume while the dialog is open adds no second one.
    const int refreshes = session->refreshCount;
    pauseAndResume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->refreshesDone() > refreshes; }, 5000));
    // Exactly one dialog: the second resume must not stack another 206 over the open one.
    EXPECT_EQ(errorDialogs().size(), 1);

    errorDialogs().front()->findChild<QPushButton*>("error_dialog__ok_button")->click();
    ASSERT_TRUE(waitForLoginPage());
    EXPECT_FALSE(loggedOutNoticeShown());
    // The recorded handler saw a single sign-out across both resumes and the OK press.
    EXPECT_EQ(session->signOutCount, 1);
}

// Case names become test-name suffixes, so they use underscores only.
INSTANTIATE_TEST_SUITE_P(Tokens, HomeResume,
    testing::Values(ResumeCase { "valid", 3600, 0, false }, ResumeCase { "expired", -60, 0, true },
        ResumeCase { "expired_written_far_east", -1800, 14 * 3600, true },
        ResumeCase { "valid_written_far_west", 1800, -12 * 3600, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomePageTest, DisplayEventsReachEveryLifecycleObserverAsRealChanges)
{
    signIn(cloud().editor());
    auto* home = openHome();
    ASSERT_TRUE(waitForGuardIdle());
    // Created after start, so it records only what the display steps below cause.
    LifecycleRecorder recorder;
    using app_plugins::SessionDisplayState;
    using S = AppLifecycleState;
    struct Step {
        SessionDisplayState display;
        std::vector<S> seen;
    };
    // Repeating a display state yields nothing. Going off from a visible state yields inactive
    // then paused. Dimmed counts as visible, so dimmed after off resumes and dimmed after dimmed
    // yields nothing.
    const Step steps[] = {
        { SessionDisplayState::on, {} },
        { SessionDisplayState::off, { S::inactive, S::paused } },
        { SessionDisplayState::off, {} },
        { SessionDisplayState::dimmed, { S::inactive, S::resumed } },
        { SessionDisplayState::dimmed, {} },
        { SessionDisplayState::off, { S::inactive, S::paused } },
        { SessionDisplayState::on, { S::inactive, S::resumed } },
    };
    for (const auto& step : steps) {
        recorder.states.clear();
        home->state().didChangeSessionDisplayState(step.display);
        EXPECT_EQ(recorder.states, step.seen) << int(step.display);
        // The off checks also run on the repeated off step, where the state must stay as the first
        // off left it.
        if (step.display == SessionDisplayState::off) {
            // Home ran its own paused handling from the fed change.
            EXPECT_FALSE(autoLogout()->hasWarningTimer());
            EXPECT_EQ(locate<TaskExecutor>()->status(), TaskExecutorStatus::idle);
        }
    }
    // After the final on step, the resume brings the guard back to the foreground and its warning
    // timer returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return autoLogout()->hasWarningTimer(); }, 5000));
}

class HomeLogout : public HomePageTest, public testing::WithParamInterface<bool> { };

TEST_P(HomeLogout, SetsTheGuardsAsideDisposesTheUserThenShowsTheLoginPageOnce)
{
    const bool automatic = GetParam();
    signIn(cloud().editor());
    auto session = recordSession();
    auto* home = openHome();
    ASSERT_TRUE(waitForGuardIdle());

    // A queued task whose files the logout must remove.
    const QString video = QDir(homePath()).filePath("queued.mp4");
    const QString image = QDir(homePath()).filePath("queued.jpg");
    for (const auto& path : { video, image }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // deleteVideo is set, so the queued task's files are the application's to remove.
    QList<UploadTask> tasks { UploadTask { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .name = "queued",
        .video = video,
        .image = image,
        .deleteVideo = true } };
    // Blocks until the repository has stored the task, so the queue is not empty before the logout
    // starts.
    awaitTask(locate<TaskRepository>()->addTasks(tasks), "addTasks");

    // Each default is the opposite of what is expected at sign-out, so if onSignOut never runs,
    // every check below fails.
    struct Moment {
        bool overlay = false;
        std::optional<AutoLogoutStatus> guard;
        IpRestrictionStatus ip = IpRestrictionStatus::detect;
        TaskExecutorStatus executor = TaskExecutorStatus::running;
        bool queueEmpty = false;
        bool hasUser = true;
    } atSignOut;
    QString greetingAtSignOut;
    // The snapshot is taken inside sign-out. It shows the overlay was up and the guards, uploads,
    // queue and user were all dealt with before sign-out was called.
    session->onSignOut = [&] {
        atSignOut = { navigator->overlayExists(screens::ProgressDialog::kTag), autoLogout()->status(),
            locate<IpRestriction>()->status(), locate<TaskExecutor>()->status(),
            locate<TaskRepository>()->tasks().isEmpty(), locate<ProfileRepository>()->user().has_value() };
        // Home redrawn now, with the user already gone, shows no name rather than failing.
        emit home->state().changed();
        greetingAtSignOut = find<QLabel>("home_page__greeting")->text();
        // A second trigger while this one runs (the guard, an error dialog, settings) does nothing.
        home->state().logout(!automatic);
    };

    home->state().logout(automatic);
    ASSERT_TRUE(waitForLoginPage());

    EXPECT_EQ(session->signOutCount, 1);
    EXPECT_TRUE(atSignOut.overlay);
    EXPECT_EQ(atSignOut.guard, AutoLogoutStatus::excludePage);
    EXPECT_EQ(atSignOut.ip, IpRestrictionStatus::suspend);
    EXPECT_EQ(atSignOut.executor, TaskExecutorStatus::idle);
    EXPECT_TRUE(atSignOut.queueEmpty);
    EXPECT_FALSE(atSignOut.hasUser);
    // The bold markup with nothing inside is the greeting drawn with an empty name.
    EXPECT_TRUE(greetingAtSignOut.contains("<b></b>")) << greetingAtSignOut.toStdString();
    // File removal can finish after the login page appears, so it is polled for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(image); }, 5000));

    EXPECT_FALSE(navigator->overlayExists(screens::ProgressDialog::kTag));
    EXPECT_EQ(loggedOutNoticeShown(), automatic);
    // The login page alone, under its notice when there is one.
    EXPECT_EQ(navigator->routeCount(), automatic ? 2 : 1);
    EXPECT_FALSE(locate<AuthHandler>()->isSignedIn());
}

INSTANTIATE_TEST_SUITE_P(Flags, HomeLogout, testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "automatic" : "chosen"); });

class HomeAutoLogout : public HomePageTest, public testing::WithParamInterface<bool> { };

TEST_P(HomeAutoLogout, CountdownOverHomeEndsOnTheLoginPageWithTheNoticeOnlyWhenItRanOut)
{
    const bool ranOut = GetParam();
    // No timeout: the warning comes as soon as the guard counts.
    auto organizations = cloud().seed()["organizations"];
    // The timeout is written as the string "0", the form the seed stores it in.
    organizations[0]["settings"]["customizedPermissions"]["autoLogoutTimeout"] = "0";
    cloud().patchSeed({ { "organizations", organizations } });
    signIn(cloud().editor());
    openHome();
    ASSERT_TRUE(waitForPage("auto_logout_dialog"));
    // Guards the casts and calls below: a missing or wrong page fails here instead of crashing.
    auto* dialog = qobject_cast<screens::AutoLogoutDialog*>(navigator->currentPage());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(autoLogout()->status(), AutoLogoutStatus::excludePage);
    if (ranOut) {
        // Ticks until one second is left, then one final tick ends the countdown. From 5, for
        // example, that is four ticks in the loop and one after it.
        while (dialog->remainingSeconds() > 1) {
            dialog->tick();
        }
        dialog->tick();
    } else {
        find<QPushButton>("auto_logout_dialog__ok_button")->click();
    }
    ASSERT_TRUE(waitForLoginPage());
    EXPECT_EQ(loggedOutNoticeShown(), ranOut);
    EXPECT_FALSE(locate<AuthHandler>()->isSignedIn());
}

INSTANTIATE_TEST_SUITE_P(Endings, HomeAutoLogout, testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "count_ran_out" : "logout_pressed"); });

struct CameraCase {
    const char* name;
    // What the recorder closes with: a recording, its event log, or nothing.
    std::optional<recorder::RecorderResult::Kind> result;
};

class HomeCamera : public HomePageTest, public testing::WithParamInterface<CameraCase> { };

TEST_P(HomeCamera, RecordsInHighLoadModeAndHandsTheRecordingOn)
{
    signIn(cloud().editor());
    auto* home = openHome();
    ASSERT_TRUE(waitForGuardIdle());

    // The task finishes only after the camera page has closed, so it is kept and awaited later.
    auto cameraClosed = home->state().goCamera();
    ASSERT_TRUE(waitForPage("camera_page"));
    // The recorder copies into the gallery as the user's switch says (on unless stored otherwise).
    EXPECT_TRUE(recorder::Save2Gallery::isAutoSave());
    EXPECT_TRUE(locate<AppConfig>()->isHighLoad());
    EXPECT_EQ(autoLogout()->status(), AutoLogoutStatus::excludePage);
    EXPECT_EQ(locate<IpRestriction>()->status(), IpRestrictionStatus::suspend);
    // Snapshot taken while IP checks are suspended, so any later rise comes from leaving the
    // camera.
    const auto checksBefore = requestCount("/admin/v1/permission/check-ip-access");

    const QString recording = QDir(homePath()).filePath("recording.mp4");
    QVariant result;
    // Comparing the optional with an enum value is false when it is unset.
    if (GetParam().result == recorder::RecorderResult::Kind::file) {
        ASSERT_TRUE(test_support::makeClip(recording, 1.0));
        result = QVariant::fromValue(recorder::RecorderResult::file(recording));
    } else if (GetParam().result) {
        result = QVariant::fromValue(recorder::RecorderResult::eventLog(
            "merge failed", "Saving video failed, the recorded parts are kept in /documents/unsaved_1"));
    }
    // For the "left" case, the QVariant stays empty, so the page closes with no result.
    navigator->popRoute(navigator->currentPage(), result);
    if (GetParam().result == recorder::RecorderResult::Kind::eventLog) {
        // The recorder closed right after its message: home says it again until the user has read it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return errorTitle() == "Error 619"; }, 5000)) << errorTitle().toStdString();
        EXPECT_EQ(errorDialogs().front()->findChild<QLabel*>("error_dialog__message")->text(),
            "Saving video failed, the recorded parts are kept in /documents/unsaved_1");
        errorDialogs().front()->findChild<QPushButton*>("error_dialog__ok_button")->click();
    }
    // In the event-log case, this await comes only after the error dialog's OK has been pressed.
    awaitTask(std::move(cameraClosed), "goCamera");
    EXPECT_FALSE(locate<AppConfig>()->isHighLoad());
    EXPECT_EQ(autoLogout()->status(), AutoLogoutStatus::idle);
    EXPECT_EQ(locate<IpRestriction>()->status(), IpRestrictionStatus::detect);
    // Back in detect, the guard checks at once.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return requestCount("/admin/v1/permission/check-ip-access") > checksBefore; }, 5000));

    if (GetParam().result == recorder::RecorderResult::Kind::file) {
        ASSERT_TRUE(waitForPage("create_setting_page"));
        auto* create = qobject_cast<screens::CreateSettingPage*>(navigator->currentPage());
        EXPECT_TRUE(create->state()->isCamera());
        ASSERT_EQ(create->state()->videoEntities().size(), 1);
        EXPECT_EQ(create->state()->videoEntities().front()->file(), recording);
        // A recording belongs to the application and goes with its entity.
        EXPECT_TRUE(create->state()->videoEntities().front()->deleteVideo());
    } else {
        EXPECT_EQ(currentPageName(), "home_page");
    }
    if (GetParam().result == recorder::RecorderResult::Kind::eventLog) {
        ASSERT_TRUE(waitForRequest("/api/v1/logs"));
        // The first logged request's JSON "body" field must mention recordVideo.
        const auto body = cloud().receivedRequests("/api/v1/logs").front().value("body", std::string());
        EXPECT_NE(body.find("recordVideo"), std::string::npos) << body;
    } else {
        EXPECT_EQ(requestCount("/api/v1/logs"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Results, HomeCamera,
    testing::Values(CameraCase { "recording", recorder::RecorderResult::Kind::file },
        CameraCase { "event_log", recorder::RecorderResult::Kind::eventLog }, CameraCase { "left", std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// The recorder is open when the session ends (a 206 on resume and its OK, or settings' logout): the
// logout clears every page, home with them, and the mode must end without arming the guards again.
TEST_F(HomePageTest, LogoutFromUnderTheRecorderEndsHighLoadAndLeavesTheGuardsAside)
{
    signIn(cloud().editor());
    auto* home = openHome();
    ASSERT_TRUE(waitForGuardIdle());
    auto cameraClosed = home->state().goCamera();
    ASSERT_TRUE(waitForPage("camera_page"));
    ASSERT_TRUE(locate<AppConfig>()->isHighLoad());

    // Logs out while the camera page is still on top, with the default argument.
    home->state().logout();
    ASSERT_TRUE(waitForLoginPage());
    awaitTask(std::move(cameraClosed), "goCamera");
    EXPECT_FALSE(locate<AppConfig>()->isHighLoad());
    // excludePage stays, because nothing rearms the guard after the logout.
    EXPECT_EQ(autoLogout()->status(), AutoLogoutStatus::excludePage);
    EXPECT_FALSE(autoLogout()->hasWarningTimer()) << "the idle countdown runs for a signed-out user";
    EXPECT_EQ(locate<IpRestriction>()->status(), IpRestrictionStatus::suspend);
}

TEST_F(HomePageTest, ImportOpensTheCreatePageWithThePickedFilesOrStaysOnCancel)
{
    signIn(cloud().editor());
    auto picker = std::make_shared<ScriptedVideoPicker>();
    ServiceLocator::instance().registerSingleton<VideoPicker>(picker);
    auto* home = openHome();
    // With no files set the picker cancels, so home stays and the high-load mode it entered is
    // over again.
    awaitTask(home->state().goGallery(), "goGallery");
    EXPECT_EQ(currentPageName(), "home_page");
    EXPECT_FALSE(locate<AppConfig>()->isHighLoad());

    QStringList files;
    for (const char* name : { "picked a.mp4", "picked b.mp4" }) {
        files << QDir(homePath()).filePath(name);
        ASSERT_TRUE(test_support::makeClip(files.back(), 1.0));
    }
    picker->files = files;
    awaitTask(home->state().goGallery(), "goGallery");
    ASSERT_TRUE(waitForPage("create_setting_page"));
    auto* create = qobject_cast<screens::CreateSettingPage*>(navigator->currentPage());
    EXPECT_FALSE(create->state()->isCamera());
    ASSERT_EQ(create->state()->videoEntities().size(), 2);
    EXPECT_EQ(create->state()->videoEntities()[1]->file(), files[1]);
    // Picked files stay the user's, unlike a recording, which the camera case expects to be
    // deleted.
    EXPECT_FALSE(create->state()->videoEntities()[0]->deleteVideo());
    // Leaving the picker puts the IP checks back in detect.
    EXPECT_EQ(locate<IpRestriction>()->status(), IpRestrictionStatus::detect);
}

} // namespace
} // namespace vandrel::home_test
