/*
 * Test doubles for the create-setting screen: repositories, a video picker and a scripted view
 * that answer from public fields a test sets and log each call for later assertions. CreateFakes
 * owns one of each fake behind shared pointers. seed() fills them with a signed-in user, workspace
 * groups and languages. services() wires them into a CreateSettingState::Services bundle whose
 * high-load callbacks write into CreateFakes itself. entityWithThumbnails puts a dummy video and
 * its thumbnail files in a temporary directory and sets the entity's info directly.
 */
#pragma once

#include "app/screens/create/create_setting_state.h"
#include "app/screens/create/create_setting_view.h"
#include "app/services/picker/video_picker.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/services/upload/task_repository.h"
#include "app/services/video/video_entity_factory.h"
#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/fakes/guard_fakes.h"
#include "tests/support/fakes/upload_fakes.h"

#include <QFile>
#include <QTemporaryDir>

namespace vandrel::test_support {

// Resolves preferences by id with fallbacks, so a test that sets no preference still gets a group
// and a workspace while the lists are non-empty.
class FakeWorkspaceGroupRepository : public services::WorkspaceGroupRepository {
public:
    QCoro::Task<bool> initialize() override { co_return true; }
    QCoro::Task<void> dispose() override { co_return; }
    bool isInitialized() const override { return true; }
    QList<services::VandrelWorkspaceGroup> getWorkspaceGroupList() const override { return groups; }
    // Returns the group whose id equals preferredGroup; when none matches, it falls back to the
    // first group, and it gives nullopt only for an empty list. With seed(), "g1" picks the
    // "Global" group.
    std::optional<services::VandrelWorkspaceGroup> getPreferWorkspaceGroup() const override
    {
        for (const auto& group : groups) {
            if (group.id == preferredGroup) {
                return group;
            }
        }
        return groups.isEmpty() ? std::nullopt : std::optional(groups.first());
    }
    // Resolves the group first, then looks for preferredWorkspace inside it, else takes its first
    // workspace. seed() leaves preferredWorkspace empty, so the seeded page shows "w1"
    // ("General").
    std::optional<services::VandrelWorkspace> getPreferWorkspace() const override
    {
        const auto group = getPreferWorkspaceGroup();
        if (!group || group->workspaces.isEmpty()) {
            return std::nullopt;
        }
        for (const auto& workspace : group->workspaces) {
            if (workspace.id == preferredWorkspace) {
                return workspace;
            }
        }
        return group->workspaces.first();
    }
    // Accepts any id without checking it exists and always reports success; the "group:" prefix
    // lets one log hold group and workspace writes in call order.
    QCoro::Task<bool> setPreferWorkspaceGroup(QString id) override
    {
        preferredGroup = id;
        stored.append(QStringLiteral("group:") + id);
        co_return true;
    }
    QCoro::Task<bool> setPreferWorkspace(QString id) override
    {
        preferredWorkspace = id;
        stored.append(QStringLiteral("workspace:") + id);
        co_return true;
    }

    QList<services::VandrelWorkspaceGroup> groups;
    QString preferredGroup;
    QString preferredWorkspace;
    // Every preference write in call order, for example "group:g2" then "workspace:w3".
    QStringList stored;
};

// Unlike the workspace fake, the preferred language has no fallback, and the locale argument is
// ignored by every method.
class FakeConfigRepository : public services::ConfigRepository {
public:
    QCoro::Task<bool> initialize() override { co_return true; }
    QCoro::Task<void> dispose() override { co_return; }
    bool isInitialized() const override { return true; }
    QList<services::WorkflowLanguage> getWorkflowLanguageList(const services::AppLocale&) const override
    {
        return languages;
    }
    std::optional<services::WorkflowLanguage> getPreferWorkflowLanguage(const services::AppLocale&) const override
    {
        for (const auto& language : languages) {
            if (language.id == preferred) {
                return language;
            }
        }
        return std::nullopt;
    }
    QCoro::Task<bool> setPreferWorkflowLanguage(QString id) override
    {
        preferred = id;
        // Ids are logged without a prefix, in call order.
        stored.append(id);
        co_return true;
    }
    // nullopt unless the test fills aiLists, as seed() does.
    std::optional<services::AiLanguageCodeList> aiLanguageCodeList() const override { return aiLists; }

    QList<services::WorkflowLanguage> languages;
    QString preferred;
    std::optional<services::AiLanguageCodeList> aiLists;
    QStringList stored;
};

// Keeps what was queued; nothing is stored.
class RecordingTaskRepository : public services::TaskRepository {
public:
    QCoro::Task<bool> initialize() override { co_return true; }
    const QList<std::shared_ptr<services::UploadTask>>& tasks() const override { return m_tasks; }
    // Each queued task is moved into its own shared_ptr. addCalls counts calls, not tasks: one
    // call with three tasks gives addCalls 1 and tasks().size() 3.
    QCoro::Task<void> addTasks(QList<services::UploadTask> tasks) override
    {
        ++addCalls;
        for (auto& task : tasks) {
            m_tasks.append(std::make_shared<services::UploadTask>(std::move(task)));
        }
        co_return;
    }
    // No task is ever reported as unfinished, and the update methods below change nothing, so
    // recorded tasks keep the values they were queued with.
    std::shared_ptr<services::UploadTask> getFirstUnfinishTask() const override { return nullptr; }
    QCoro::Task<void> updateVideoDuration(QString, double) override { co_return; }
    QCoro::Task<void> updateVideoTranscoded(QString, QString) override { co_return; }
    QCoro::Task<void> updateVideoUploaded(QString, QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> updateToSucceed(QString, QString) override { co_return; }
    QCoro::Task<void> updateToFailed(QString, int, QString) override { co_return; }
    QCoro::Task<void> updateToResume(QString) override { co_return; }
    QCoro::Task<void> removeTask(QString) override { co_return; }
    QCoro::Task<void> removeAllTask() override { co_return; }
    QCoro::Task<void> dispose() override { co_return; }
    // Every listener gets id 1 and is never called back.
    ListenerId addListener(Listener) override { return 1; }
    void removeListener(ListenerId) override { }

    int addCalls = 0;

private:
    QList<std::shared_ptr<services::UploadTask>> m_tasks;
};

// Logs each requested maximum in order and returns answer; the default nullopt stands for a pick
// that returned nothing.
class FakeVideoPicker : public services::VideoPicker {
public:
    QCoro::Task<std::optional<QList<std::shared_ptr<services::VideoEntity>>>> pickVideos(int maxVideos) override
    {
        requested.append(maxVideos);
        co_return answer;
    }
    QList<int> requested;
    std::optional<QList<std::shared_ptr<services::VideoEntity>>> answer;
};

// Answers the state's routes and dialogs from a script and records what it was asked.
class ScriptedCreateView : public screens::CreateSettingView {
public:
    QCoro::Task<> dismissKeyboard() override
    {
        ++dismissals;
        co_return;
    }
    // All three pickers share pickAnswer and append the offered list's size to pickerSizes, so a
    // test can tell which picker ran by its size; the current selection is ignored.
    QCoro::Task<std::optional<int>> pickWorkspaceGroup(
        QList<services::VandrelWorkspaceGroup> groups, std::optional<services::VandrelWorkspaceGroup>) override
    {
        pickerSizes.append(int(groups.size()));
        co_return pickAnswer;
    }
    QCoro::Task<std::optional<int>> pickWorkspace(
        QList<services::VandrelWorkspace> workspaces, std::optional<services::VandrelWorkspace>) override
    {
        pickerSizes.append(int(workspaces.size()));
        co_return pickAnswer;
    }
    QCoro::Task<std::optional<int>> pickLanguage(
        QList<services::WorkflowLanguage> languages, std::optional<services::WorkflowLanguage>) override
    {
        pickerSizes.append(int(languages.size()));
        co_return pickAnswer;
    }
    // Keeps the path, the timeline flag and the ip-blocked notifier, then runs onEditorOpen
    // synchronously before returning editAnswer, so a test can flip the notifier or change state
    // while the editor counts as open.
    QCoro::Task<std::optional<screens::CreateEditResult>> openEditor(
        QString path, bool timeline, std::shared_ptr<services::ValueNotifier<bool>> ipBlocked) override
    {
        editorPaths.append(path);
        editorTimeline.append(timeline);
        blockedFlag = ipBlocked;
        if (onEditorOpen) {
            onEditorOpen();
        }
        co_return editAnswer;
    }
    // Only the error code is kept.
    void showError(services::AppError error) override { errors.append(error.code); }
    // Counts each question; the default nullopt answers with no choice.
    QCoro::Task<std::optional<bool>> confirmCancel() override
    {
        ++confirmations;
        co_return cancelAnswer;
    }
    void replaceWithTaskPage() override { ++taskPages; }
    void close() override { ++closes; }

    int dismissals = 0;
    QList<int> pickerSizes;
    std::optional<int> pickAnswer;
    QStringList editorPaths;
    QList<bool> editorTimeline;
    std::shared_ptr<services::ValueNotifier<bool>> blockedFlag;
    std::function<void()> onEditorOpen;
    std::optional<screens::CreateEditResult> editAnswer;
    QList<int> errors;
    int confirmations = 0;
    std::optional<bool> cancelAnswer;
    int taskPages = 0;
    int closes = 0;
};

// Only the new-editor flag is switchable; it defaults to true and everything else comes from
// FakeProfileRepository.
class SwitchableProfileRepository : public FakeProfileRepository {
public:
    bool isNewVideoEditorEnable() const override { return newVideoEditor; }
    bool newVideoEditor = true;
};

// The services the create page uses, as fakes the test reads back.
struct CreateFakes {
    std::shared_ptr<FakeAuthHandler> auth = std::make_shared<FakeAuthHandler>();
    std::shared_ptr<FakeConfigRepository> config = std::make_shared<FakeConfigRepository>();
    std::shared_ptr<FakeWorkspaceGroupRepository> workspaceGroups = std::make_shared<FakeWorkspaceGroupRepository>();
    std::shared_ptr<SwitchableProfileRepository> profile = std::make_shared<SwitchableProfileRepository>();
    std::shared_ptr<RecordingTaskRepository> tasks = std::make_shared<RecordingTaskRepository>();
    std::shared_ptr<FakeTaskExecutor> executor = std::make_shared<FakeTaskExecutor>();
    std::shared_ptr<FakeCloudLogger> logger = std::make_shared<FakeCloudLogger>();
    std::shared_ptr<FakeIpRestrictionApi> ipApi = std::make_shared<FakeIpRestrictionApi>();
    std::shared_ptr<FakeVideoPicker> picker = std::make_shared<FakeVideoPicker>();
    std::shared_ptr<FakeMediaProcessor> media = std::make_shared<FakeMediaProcessor>();
    // "enter:<pause>" and "leave:<resume>" in call order.
    QStringList highLoad;

    // The high-load lambdas capture this, so this CreateFakes must outlive any state built from
    // the returned bundle. Each call also builds a new VideoEntityFactory from media and logger,
    // with its third service left null.
    screens::CreateSettingState::Services services()
    {
        screens::CreateSettingState::Services result;
        result.auth = auth;
        result.config = config;
        result.workspaceGroups = workspaceGroups;
        result.profile = profile;
        result.tasks = tasks;
        result.executor = executor;
        result.logger = logger;
        result.ipRestrictionApi = ipApi;
        result.picker = picker;
        result.entities = std::make_shared<services::VideoEntityFactory>(
            services::VideoEntity::Services { media, logger, nullptr });
        result.enterHighLoad = [this](bool pause) { highLoad.append(QStringLiteral("enter:%1").arg(pause)); };
        result.leaveHighLoad = [this](bool resume) { highLoad.append(QStringLiteral("leave:%1").arg(resume)); };
        // The UI locale is always English, matching the English texts the page tests load.
        result.uiLocale = [] { return services::AppLocale { QStringLiteral("en"), {} }; };
        return result;
    }

    // A signed-in user with one group of two workspaces (the second private) and three languages,
    // "zh" in the AI lists.
    void seed()
    {
        auth->setSignedIn(true);
        // A second group "g2" ("Plant") holds one workspace "w3". The third field of each
        // workspace marks it private, as "w2" is.
        workspaceGroups->groups = { { QStringLiteral("g1"), QStringLiteral("Global"),
                                        { { QStringLiteral("w1"), QStringLiteral("General"), false },
                                            { QStringLiteral("w2"), QStringLiteral("Private"), true } } },
            { QStringLiteral("g2"), QStringLiteral("Plant"),
                { { QStringLiteral("w3"), QStringLiteral("Line"), false } } } };
        // With no preferred workspace set, the workspace fallback picks "w1".
        workspaceGroups->preferredGroup = QStringLiteral("g1");
        // "xx" is given no display name.
        config->languages = { { QStringLiteral("en"), QStringLiteral("English") },
            { QStringLiteral("zh"), QStringLiteral("Chinese") }, { QStringLiteral("xx"), std::nullopt } };
        // "en" is not in the AI lists, which hold only "zh"; a test that needs the AI toolkit
        // switches preferred to "zh".
        config->preferred = QStringLiteral("en");
        config->aiLists = services::AiLanguageCodeList { { QStringLiteral("zh") }, {} };
    }
};

// A video file of the test's own (any bytes) with thumbnails already present, so no extraction runs.
inline std::shared_ptr<services::VideoEntity> entityWithThumbnails(
    const QTemporaryDir& dir, const QString& name, bool deleteVideo, int thumbnails = 2)
{
    // The file holds the five bytes "video", not a playable video; the entity works here only
    // because its info is filled in below.
    const QString path = dir.filePath(name);
    QFile video(path);
    video.open(QIODevice::WriteOnly);
    video.write("video");
    video.close();
    // Its thumbnails are there already: it needs no services.
    auto entity = std::make_shared<services::VideoEntity>(deleteVideo, path, services::VideoEntity::Services {});
    QStringList images;
    for (int i = 0; i < thumbnails; ++i) {
        // Thumbnails are named after the whole file name, so "v0.mp4" gets "v0.mp4_01.jpg" and
        // "v0.mp4_02.jpg".
        const QString image = dir.filePath(QStringLiteral("%1_0%2.jpg").arg(name).arg(i + 1));
        QFile file(image);
        file.open(QIODevice::WriteOnly);
        file.write("jpeg");
        images.append(image);
    }
    // With zero thumbnails the info stays unset and the entity holds no images.
    if (thumbnails > 0) {
        entity->info().setValue(services::VideoEntityInfo(3.0, images));
    }
    return entity;
}

} // namespace vandrel::test_support
