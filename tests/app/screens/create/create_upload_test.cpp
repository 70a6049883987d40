// The create page on the application's own services against localcloud: generated clips get real
// thumbnails, the user names, reorders, removes and chooses through the pickers, and the upload
// ends as workflows on the service with the chosen settings.

#include "app/screens/create/create_setting_page.h"
#include "app/screens/create/thumbnail_strip.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/picker/video_picker.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/services/upload/task_executor.h"
#include "app/services/upload/task_repository.h"
#include "app/services/video/video_entity.h"
#include "app/services/video/video_entity_factory.h"
#include "app/vandrel_app.h"
#include "app/views/common/elided_label.h"
#include "app/views/common/single_thumbnail_view.h"
#include "app/views/common/tap_area.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/app/services/upload/clip_fixture.h"
#include "tests/support/await_task.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::screens;
using namespace vandrel::services;
using namespace vandrel::test_support;
using vandrel::engine::Navigator;
using Json = nlohmann::ordered_json;

namespace {

// This is 180 seconds, and it is used only by uploadsFinish to wait for every queued upload task
// to finish.
constexpr int kUploadTimeoutMs = 180000;

// One localcloud for the suite: the cloud platform's default app, made once per process, keeps
// the address it was made with.
class CreateUpload : public testing::TestWithParam<const char*> {
protected:
    // A single LocalcloudProcess is made on the heap for all tests and both regions. Every fixture
    // binds m_cloud to it when it is constructed, so the process must exist before the first
    // fixture, which gtest ensures by running suite setup first.
    static void SetUpTestSuite() { s_cloud = new LocalcloudProcess(); }
    static void TearDownTestSuite()
    {
        delete s_cloud;
        s_cloud = nullptr;
    }
    // The order matters: localisation, then the services built from the region's config, then
    // sign-in, then the repositories that need a session, then the window.
    void SetUp() override
    {
        // The shared localcloud is reset before any service is registered or signs in against it.
        m_cloud.reset();
        // English is given as both locales, and translations come from the source tree. The picker
        // rows are matched by their English text, for example "Chinese (Simplified)".
        Localization::instance().initialize(
            { AppConfig::supportedLocales(), { qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/assets/translations" },
                AppLocale { "en", {} }, AppLocale { "en", {} }, QString() });
        // The parameter is the region name, "GlobalDev" or "ChinaDev". It names the AppConfig and
        // selects which flavor configuration the localcloud provides.
        auto config = std::make_shared<AppConfig>(QString::fromLatin1(GetParam()));
        config->setConfiguration(FlavorConfiguration::load(m_cloud.flavorConfigPath(GetParam())));
        auto& locator = ServiceLocator::instance();
        // Clearing the locator first means no service registered by an earlier test survives into
        // this one.
        locator.reset();
        vandrel::app::VandrelApp::registerServices(locator, config);

        // What the password page does before home: sign in and load what the session needs.
        auto auth = locate<AuthHandler>();
        awaitTask(auth->initialize(), "initialize");
        // If sign-in fails, the fatal assertion ends SetUp, and gtest skips the test body.
        ASSERT_EQ(awaitTask(auth->signInWithEmailAndPassword(m_cloud.editor().email, m_cloud.editor().password),
                      "signInWithEmailAndPassword"),
            AuthHandlerSignInResult::success);
        ASSERT_TRUE(awaitTask(locate<ProfileRepository>()->initialize(), "initialize"));
        ASSERT_TRUE(awaitTask(locate<WorkspaceGroupRepository>()->initialize(), "initialize"));
        ASSERT_TRUE(awaitTask(locate<ConfigRepository>()->initialize(), "initialize"));
        awaitTask(locate<TaskRepository>()->initialize(), "initialize");

        // The window needs a real size because click() sends mouse presses to screen positions
        // inside it.
        m_navigator.resize(960, 540);
        // A placeholder route sits at the bottom of the stack. Once the create page is pushed, the
        // stack holds two routes, and choose() waits for that count to return after a picker
        // closes.
        m_navigator.pushRoute(new QLabel(QStringLiteral("home")));
        // Pages that look up the navigator through its root get this one. TearDown clears the root
        // before m_navigator is destroyed.
        Navigator::setRoot(&m_navigator);
        m_navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_navigator, kHangMs));
    }
    void TearDown() override
    {
        // The root is cleared and the locator emptied here. The fixture's members, the navigator
        // and then the temporary home, are destroyed after TearDown, in reverse order of
        // declaration.
        Navigator::setRoot(nullptr);
        ServiceLocator::instance().reset();
    }

    // Writes a 2-second clip, either in the temporary home's documents folder or in the home
    // itself. A failed makeClip is only an EXPECT failure, so the path is still returned.
    QString clip(const QString& name, bool inDocuments = true)
    {
        const QString path = QDir(inDocuments ? m_home.documents() : m_home.path()).filePath(name);
        EXPECT_TRUE(makeClip(path, 2.0));
        return path;
    }
    // Searches the whole navigator tree by object name and returns the first match, or null if
    // there is none.
    template <typename T = QWidget> T* find(const QString& name) const { return m_navigator.findChild<T*>(name); }
    // The press goes through the window handle at the widget's centre, so it reaches whatever
    // widget is hit at that point, just as a real click would.
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // Views built in the last rebuild are shown and placed by events still queued.
        EXPECT_TRUE(QTest::qWaitFor([widget] { return widget->isVisible(); }, kHangMs));
        // Pending layout requests are flushed so the geometry is final before the centre is
        // computed. Otherwise the press could land where the widget stood before the rebuild.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(
            m_navigator.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&m_navigator, widget->rect().center()));
        // A one-millisecond wait lets handlers queued by the click run before the caller checks
        // state.
        QTest::qWait(1);
    }
    // Opens a setting's picker and taps the row with that text. The rows are pressed through the
    // buttons themselves: the pages' own test clicks them where they stand on the screen.
    void choose(const QString& selection, const QString& itemLabel, const QString& text)
    {
        // Failures here or below return only from choose, and the test then goes on to its next
        // step.
        find<TapArea>(selection)->click();
        // Waits until the picker page has built at least one row with the item object name.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_navigator.findChildren<TapArea*>(itemLabel).isEmpty(); }, kHangMs))
            << itemLabel.toStdString();
        for (auto* row : m_navigator.findChildren<TapArea*>(itemLabel)) {
            // Each row is expected to hold an ElidedLabel, and its text is compared exactly with
            // the wanted text.
            if (row->findChild<ElidedLabel*>()->text() == text) {
                row->click();
                // Done when the choice is stored and the page shows it.
                auto* state = find<CreateSettingPage>(QStringLiteral("create_setting_page"))->state();
                // Two routes means the picker has been popped, leaving the placeholder and the
                // create page, and the state no longer being busy means the choice has been
                // stored.
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return m_navigator.routeCount() == 2 && !state->isBusy(); }, kHangMs));
                // The shown value is a sibling of the selection's TapArea, found under the same
                // parent.
                auto* shown
                    = find(selection)->parentWidget()->findChild<QLabel*>(QStringLiteral("selection_view__value"));
                EXPECT_EQ(shown->text(), text);
                return;
            }
        }
        FAIL() << "no row " << text.toStdString();
    }
    // Drags tile from onto a point past tile behind, then waits until the state's order changes.
    // For example, from 0 and behind 2 turn the order A, B, C into B, C, A.
    void dragTile(CreateSettingState* state, ThumbnailStrip* strip, int from, int behind)
    {
        // The entity is captured first so the wait below can tell when index from holds something
        // else.
        const auto moved = state->videoEntities()[from];
        QWidget* handle = strip->tiles()[from]->dragHandle();
        auto* target = strip->tiles()[behind];
        const QPoint start = handle->rect().center();
        // The drop point is 10 pixels right of and below the target's top-right corner, which is
        // just past its right edge. It is converted into the handle's coordinates because the
        // events are sent to the handle.
        const QPoint end = handle->mapFromGlobal(target->mapToGlobal(target->rect().topRight() + QPoint(10, 10)));
        const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // Each event carries both the local position and the matching global position.
            QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // An intermediate move comes before the move to the drop point.
        send(QEvent::MouseMove, start + QPoint(20, 0), Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::NoButton);
        // The strip reports the drop from the event loop, once the release has been handled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return state->videoEntities()[from] != moved; }, kHangMs));
    }
    // An empty queue counts as not done, so the wait cannot pass before the upload has queued
    // anything. It returns false if any task is still unfinished after kUploadTimeoutMs.
    bool uploadsFinish()
    {
        auto tasks = locate<TaskRepository>();
        return QTest::qWaitFor(
            [&] {
                return !tasks->tasks().isEmpty()
                    && std::all_of(
                        tasks->tasks().begin(), tasks->tasks().end(), [](const auto& t) { return t->isFinish(); });
            },
            kUploadTimeoutMs);
    }
    // What the queue holds, for a failure message.
    static std::string queueText()
    {
        // Each task's JSON is dumped on its own line.
        std::string text;
        for (const auto& task : locate<TaskRepository>()->tasks()) {
            text += task->toJson().dump() + "\n";
        }
        return text;
    }
    // Collects the workflow body of each workflow the localcloud has stored, in the order its
    // state lists them.
    Json workflowRequests() const
    {
        Json bodies = Json::array();
        const Json state = m_cloud.state();
        for (const auto& workflow : state.at("workflows")) {
            const auto& request = workflow["request"];
            // A request can be stored either as a JSON string or as an object. A string is parsed
            // first, then its "workflow" member is taken.
            bodies.push_back((request.is_string() ? Json::parse(request.get<std::string>()) : request)["workflow"]);
        }
        return bodies;
    }

    static LocalcloudProcess* s_cloud;
    LocalcloudProcess& m_cloud = *s_cloud;
    // The temporary home provides the documents folder for clips. It is declared before the
    // navigator, so the navigator is destroyed first.
    TempHome m_home;
    Navigator m_navigator;
};

LocalcloudProcess* CreateUpload::s_cloud = nullptr;

TEST_P(CreateUpload, PickedClipsBecomeWorkflowsWithTheChosenSettings)
{
    // The picked files are made outside the documents folder, and one name holds quotes and a
    // non-ASCII letter. All three must still exist after the upload.
    const QStringList originals = { clip("first.mp4", false), clip("second 'ä'.mp4", false), clip("third.mp4", false) };
    QList<std::shared_ptr<VideoEntity>> picked;
    for (const auto& path : originals) {
        // The first argument is false here, but true for the recording in the second test. That
        // second test expects a camera source, while this one expects library.
        picked.append(locate<VideoEntityFactory>()->create(false, path));
    }
    // open returns a task that completes when the page closes. It is awaited only after the upload
    // press.
    auto opened = CreateSettingPage::open(m_navigator, picked, false, CreateSettingState::Services::fromLocator());
    auto* page = find<CreateSettingPage>(QStringLiteral("create_setting_page"));
    ASSERT_NE(page, nullptr);
    auto* state = page->state();
    // The page is ready once each picked entity has exactly six thumbnails.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(picked.begin(), picked.end(), [](const auto& entity) {
                return entity->info().value().thumbnails().value_or(QStringList()).size() == 6;
            });
        },
        kHangMs));

    // Name the second, move the first behind the last, remove the third: "second", "first" remain.
    auto* strip = find<ThumbnailStrip>(QStringLiteral("create_setting_page__thumbnail_strip"));
    // Tile 1 holds the second clip, so this selects index 1 and the name typed next goes to that
    // clip.
    click(strip->tiles()[1]);
    ASSERT_EQ(state->selectedIndex(), 1);
    auto* name = find<QLineEdit>(QStringLiteral("create_setting_page__workflow_name_input"));
    click(name);
    QTest::keyClicks(name, QStringLiteral("Changing the filter"));
    ASSERT_EQ(state->videoEntities()[1]->workflowName(), QStringLiteral("Changing the filter"));
    // The order goes from first, second, third to second, third, first. Then tile 1 is the third
    // clip, and removing it leaves second, first.
    dragTile(state, strip, 0, 2);
    ASSERT_EQ(state->videoEntities()[2]->file(), originals[0]);
    click(strip->tiles()[1]);
    ASSERT_EQ(state->selectedIndex(), 1);
    click(find(QStringLiteral("create_setting_page__remove_button")));
    ASSERT_EQ(state->videoEntities().size(), 2);

    // The workspace is chosen after its group, and the requests below expect group id
    // "ws-assembly" and language code "zh-cn" from these choices.
    choose(QStringLiteral("create_setting_page__workspace_group_selection"),
        QStringLiteral("create_select_workspace_group_page__item"), QStringLiteral("training"));
    choose(QStringLiteral("create_setting_page__workspace_selection"),
        QStringLiteral("create_select_workspace_page__item"), QStringLiteral("Assembly"));
    choose(QStringLiteral("create_setting_page__language_selection"),
        QStringLiteral("create_select_language_page__item"), QStringLiteral("Chinese (Simplified)"));
    auto* ai = find<QCheckBox>(QStringLiteral("create_setting_page__ai_summary_switch"));
    // The switch has to be visible, both so the click can land on it and so the AI setting is
    // offered at all.
    ASSERT_TRUE(ai->isVisible());
    click(ai);

    // A double press queues each video once.
    auto* upload = find<QPushButton>(QStringLiteral("create_setting_page__upload_button"));
    click(upload);
    // The second press goes straight to the button, without waiting, while the first may still be
    // queuing. Exactly two workflows must still result.
    upload->click();
    awaitTask(std::move(opened), "opened");
    // After uploading, the task page has taken the create page's place.
    EXPECT_NE(find(QStringLiteral("task_page")), nullptr);
    ASSERT_TRUE(uploadsFinish());

    const Json requests = workflowRequests();
    // On failure, the task queue and the workflow requests the localcloud received are printed.
    ASSERT_EQ(requests.size(), 2u) << queueText() << m_cloud.receivedRequests("/api/v1/workflows").dump(2);
    // The named clip keeps its name. The unnamed one, second in the strip, gets the default title
    // numbered 02, while the lone recording in the other test gets it with no number.
    const std::vector<std::string> titles = { "Changing the filter", "Untitled Workflow 02" };
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i]["title"], titles[i]);
        EXPECT_EQ(requests[i]["group"], "ws-assembly");
        EXPECT_EQ(requests[i]["languageCode"], "zh-cn");
        EXPECT_EQ(requests[i]["enableAIToolkit"], true);
        EXPECT_EQ(requests[i]["uploadDevice"]["source"], "library");
    }
    for (const auto& original : originals) {
        EXPECT_TRUE(QFile::exists(original)) << original.toStdString();
    }
    // The chosen workspace is remembered as the preferred one.
    EXPECT_EQ(locate<WorkspaceGroupRepository>()->getPreferWorkspace()->id, QStringLiteral("ws-assembly"));
}

TEST_P(CreateUpload, ARecordingIsDeletedWithItsFinishedTask)
{
    // The recording is made in the documents folder, and it must be gone once its task has
    // finished.
    const QString recording = clip("recording.mp4");
    auto entity = locate<VideoEntityFactory>()->create(true, recording);
    auto opened = CreateSettingPage::open(m_navigator, { entity }, true, CreateSettingState::Services::fromLocator());
    ASSERT_TRUE(QTest::qWaitFor([&] { return entity->info().value().thumbnails().has_value(); }, kHangMs));
    // The page offers no gallery button for a recording.
    EXPECT_EQ(find(QStringLiteral("create_setting_page__gallery_button")), nullptr);
    // The seeded preferences give a workspace and an English workflow language.
    click(find(QStringLiteral("create_setting_page__upload_button")));
    awaitTask(std::move(opened), "opened");
    ASSERT_TRUE(uploadsFinish());

    const Json requests = workflowRequests();
    ASSERT_EQ(requests.size(), 1u) << queueText() << m_cloud.receivedRequests("/api/v1/workflows").dump(2);
    EXPECT_EQ(requests[0]["title"], "Untitled Workflow");
    EXPECT_EQ(requests[0]["uploadDevice"]["source"], "camera");
    // The file is polled for, because it only has to disappear eventually after the finished
    // upload.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(recording); }, kHangMs));
}

// Each test runs once for each region flavor, and the test names get the suffixes 0 and 1.
INSTANTIATE_TEST_SUITE_P(Regions, CreateUpload, testing::Values("GlobalDev", "ChinaDev"));

} // namespace
