// The create page's logic below its widget: selection and names, reorder, add and remove, edit,
// the three settings with their checks, upload and cancel, on fakes of the services it calls.

#include "app/screens/create/create_setting_state.h"
#include "app/screens/create/untitled_workflow_name.h"
#include "app/services/localization/localization.h"
#include "tests/app/screens/create/create_fakes.h"
#include "tests/support/await_task.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::screens;
using namespace vandrel::test_support;
using vandrel::services::VideoEntity;

namespace {

class CreateStateTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Entries are named v0.mp4, v1.mp4 and so on by index, which is what files() returns to
    // compare orders.
    std::unique_ptr<CreateSettingState> makeState(int entries, bool isCamera = false)
    {
        QList<std::shared_ptr<VideoEntity>> list;
        for (int i = 0; i < entries; ++i) {
            list.append(entityWithThumbnails(dir, QStringLiteral("v%1.mp4").arg(i), isCamera));
        }
        return makeState(list, isCamera);
    }
    std::unique_ptr<CreateSettingState> makeState(QList<std::shared_ptr<VideoEntity>> list, bool isCamera)
    {
        return std::make_unique<CreateSettingState>(std::move(list), isCamera, fakes.services(), &view);
    }
    static QStringList files(const CreateSettingState& state)
    {
        QStringList names;
        for (const auto& entity : state.videoEntities()) {
            names.append(QFileInfo(entity->file()).fileName());
        }
        return names;
    }
    // Runs the task to its end under the fixed label "task", so each press completes before the
    // next assertion.
    static void await(QCoro::Task<> task) { awaitTask(std::move(task), "task"); }

    // Each test gets its own temporary directory, fakes and scripted view; every state made by
    // makeState reports to this one view.
    QTemporaryDir dir;
    CreateFakes fakes;
    ScriptedCreateView view;
};

TEST(UntitledWorkflowName, PadsThePositionToTwoDigits)
{
    // Without an index the name carries no number; with one, index + 1 is padded to two digits, so
    // 0 gives 01, 8 gives 09, 9 gives 10 and 99 gives 100.
    EXPECT_EQ(getUntitledWorkflowName(), QStringLiteral("Untitled Workflow"));
    const std::vector<std::pair<int, QString>> cases
        = { { 0, QStringLiteral("Untitled Workflow 01") }, { 8, QStringLiteral("Untitled Workflow 09") },
              { 9, QStringLiteral("Untitled Workflow 10") }, { 99, QStringLiteral("Untitled Workflow 100") } };
    for (const auto& [index, expected] : cases) {
        EXPECT_EQ(getUntitledWorkflowName(index), expected) << index;
    }
}

TEST_F(CreateStateTest, TheNameFieldFollowsTheSelectionAndRenamesOnlyTheSelectedEntry)
{
    auto state = makeState(3);
    // Three signals are expected, one each for the selection change, next and previous, so
    // setNameText itself adds none.
    QSignalSpy replaced(state.get(), &CreateSettingState::nameTextReplaced);
    const auto* info = &state->videoEntities()[1]->info();

    state->thumbnailPress(1);
    // Surrounding spaces are trimmed before the name is stored on the selected entry only.
    state->setNameText(QStringLiteral("  Assembly step  "));
    EXPECT_EQ(state->videoEntities()[1]->workflowName(), QStringLiteral("Assembly step"));
    // The renamed entry is a copy that keeps the video's thumbnails.
    EXPECT_EQ(&state->videoEntities()[1]->info(), info);

    state->nextPress();
    // Entry 2 has no name yet, so the field shows an empty string while entry 1 keeps its name.
    EXPECT_EQ(state->nameText(), QString());
    EXPECT_EQ(state->videoEntities()[1]->workflowName(), QStringLiteral("Assembly step"));
    state->previousPress();
    EXPECT_EQ(state->nameText(), QStringLiteral("Assembly step"));
    EXPECT_EQ(replaced.count(), 3);
    // The header shows position 2 of 3, both padded to two digits.
    EXPECT_EQ(state->headerTitle(),
        vandrel::services::translate(QStringLiteral("create_setting_page__title"),
            { { QStringLiteral("index"), QStringLiteral("02") }, { QStringLiteral("total"), QStringLiteral("03") } }));
    // The hint is the untitled name for the selected index 1, so it is numbered 02.
    EXPECT_EQ(state->nameHint(), QStringLiteral("Untitled Workflow 02"));

    auto single = makeState(1);
    // With one entry there is no header title, the hint has no number and neither arrow can move.
    EXPECT_FALSE(single->headerTitle());
    EXPECT_EQ(single->nameHint(), QStringLiteral("Untitled Workflow"));
    EXPECT_FALSE(single->canSelectPrevious());
    EXPECT_FALSE(single->canSelectNext());
}

TEST_F(CreateStateTest, ReorderKeepsTheSelectedEntrySelected)
{
    // A drop from one position to another, with the order and the selected index expected
    // afterwards.
    struct Case {
        int from;
        int to;
        QStringList order;
        int selected;
    };
    // Five entries with the third selected; positions as the list reports a drop.
    const std::vector<Case> cases = {
        { 0, 5, { "v1.mp4", "v2.mp4", "v3.mp4", "v4.mp4", "v0.mp4" }, 1 },
        { 4, 0, { "v4.mp4", "v0.mp4", "v1.mp4", "v2.mp4", "v3.mp4" }, 3 },
        { 2, 4, { "v0.mp4", "v1.mp4", "v3.mp4", "v2.mp4", "v4.mp4" }, 3 },
        { 2, 0, { "v2.mp4", "v0.mp4", "v1.mp4", "v3.mp4", "v4.mp4" }, 0 },
        { 3, 4, { "v0.mp4", "v1.mp4", "v2.mp4", "v3.mp4", "v4.mp4" }, 2 },
    };
    for (const auto& c : cases) {
        auto state = makeState(5);
        state->thumbnailPress(2);
        state->onVideoReorder(c.from, c.to);
        EXPECT_EQ(files(*state), c.order) << c.from << " -> " << c.to;
        EXPECT_EQ(state->selectedIndex(), c.selected) << c.from << " -> " << c.to;
    }
}

TEST_F(CreateStateTest, AddingAsksThePickerForWhatIsLeftOfTen)
{
    struct Case {
        int entries;
        std::optional<int> requested;
    };
    // The picker is asked for 10 minus the entries, so 1 gives 9 and 9 gives 1; at 10, adding is
    // off and the picker is never called.
    for (const Case c : { Case { 1, 9 }, Case { 7, 3 }, Case { 9, 1 }, Case { 10, std::nullopt } }) {
        fakes.picker->requested.clear();
        // highLoad records enter and leave calls around the picker, each with the argument 1.
        fakes.highLoad.clear();
        auto state = makeState(c.entries);
        EXPECT_EQ(state->canAddVideos(), c.requested.has_value()) << c.entries;
        await(state->galleryPress());
        if (c.requested) {
            EXPECT_EQ(fakes.picker->requested, QList<int> { *c.requested }) << c.entries;
            EXPECT_EQ(fakes.highLoad, (QStringList { "enter:1", "leave:1" }));
        } else {
            EXPECT_TRUE(fakes.picker->requested.isEmpty());
        }
    }

    // Whatever comes back is appended whole, after the entries; the selection stays.
    auto state = makeState(9);
    state->thumbnailPress(4);
    fakes.picker->answer = QList<std::shared_ptr<VideoEntity>> { entityWithThumbnails(dir, "p1.mp4", false),
        entityWithThumbnails(dir, "p2.mp4", false) };
    await(state->galleryPress());
    EXPECT_EQ(state->videoEntities().size(), 11);
    EXPECT_EQ(files(*state).mid(9), (QStringList { "p1.mp4", "p2.mp4" }));
    EXPECT_EQ(state->selectedIndex(), 4);
    EXPECT_FALSE(state->canAddVideos());

    // A camera session never offers adding from the gallery, even with one entry.
    auto recording = makeState(1, true);
    EXPECT_FALSE(recording->canAddVideos());
}

TEST_F(CreateStateTest, RemovingDeletesTheEntryAndSelectsItsNeighbour)
{
    // Camera entries are the app's own files, so removing one also deletes its video and
    // thumbnails.
    auto state = makeState(3, true);
    state->thumbnailPress(2);
    state->videoEntities();
    state->thumbnailPress(1);
    state->setNameText(QStringLiteral("middle"));
    // Removing the selected last entry selects its neighbour, index 1, whose name field then shows
    // "middle".
    state->thumbnailPress(2);
    const QString last = state->videoEntities()[2]->file();
    const QStringList lastThumbnails = *state->videoEntities()[2]->info().value().thumbnails();

    await(state->removePress());
    EXPECT_EQ(files(*state), (QStringList { "v0.mp4", "v1.mp4" }));
    EXPECT_EQ(state->selectedIndex(), 1);
    EXPECT_EQ(state->nameText(), QStringLiteral("middle"));
    EXPECT_FALSE(QFile::exists(last));
    for (const auto& image : lastThumbnails) {
        EXPECT_FALSE(QFile::exists(image)) << image.toStdString();
    }

    // The last entry is not removed: the page asks whether to cancel the workflow instead.
    auto single = makeState(1);
    // The scripted view declines the cancel question, so exactly one confirmation is asked and the
    // only entry stays.
    view.cancelAnswer = false;
    await(single->removePress());
    EXPECT_EQ(view.confirmations, 1);
    EXPECT_EQ(single->videoEntities().size(), 1);
}

TEST_F(CreateStateTest, SettingsLoadWithTheirErrorsInOrder)
{
    // seed fills the fakes with the groups, workspaces and languages the assertions below rely on.
    fakes.seed();
    auto state = makeState(1);
    state->loadWorkspace();
    state->loadLanguage();
    state->updateAIToolKitLayout();
    EXPECT_EQ(state->selectedWorkspaceGroup()->id, QStringLiteral("g1"));
    EXPECT_EQ(state->workspaces().size(), 2);
    EXPECT_EQ(state->selectedWorkspace()->id, QStringLiteral("w1"));
    EXPECT_EQ(state->selectedWorkflowLanguage()->id, QStringLiteral("en"));
    // English is not a language the AI toolkit supports, so it is not offered.
    EXPECT_FALSE(state->isAIToolkitAvailable());
    EXPECT_TRUE(view.errors.isEmpty());

    // Both lists empty: 301 first, 300 over it.
    CreateFakes empty;
    empty.auth->setSignedIn(true);
    ScriptedCreateView emptyView;
    CreateSettingState bare({ entityWithThumbnails(dir, "e.mp4", false) }, false, empty.services(), &emptyView);
    bare.loadWorkspace();
    bare.loadLanguage();
    // Errors are recorded in call order: loadWorkspace reports first, loadLanguage second.
    EXPECT_EQ(emptyView.errors, (QList<int> { 301, 300 }));

    // Signed out: nothing is loaded and nothing is said.
    CreateFakes signedOut;
    signedOut.seed();
    signedOut.auth->setSignedIn(false);
    ScriptedCreateView quietView;
    CreateSettingState quiet({ entityWithThumbnails(dir, "q.mp4", false) }, false, signedOut.services(), &quietView);
    quiet.loadWorkspace();
    quiet.loadLanguage();
    EXPECT_TRUE(quiet.workspaceGroups().isEmpty());
    EXPECT_TRUE(quietView.errors.isEmpty());
}

TEST_F(CreateStateTest, PickersStoreTheChoiceAndBackChangesNothing)
{
    fakes.seed();
    auto state = makeState(1);
    state->loadWorkspace();
    state->loadLanguage();

    // A nullopt answer means the picker was dismissed; the sizes show which lists were offered,
    // and nothing is stored.
    view.pickAnswer = std::nullopt;
    await(state->workspaceGroupPress());
    await(state->workspacePress());
    await(state->languagePress());
    EXPECT_EQ(view.pickerSizes, (QList<int> { 2, 2, 3 }));
    EXPECT_TRUE(fakes.workspaceGroups->stored.isEmpty());
    EXPECT_TRUE(fakes.config->stored.isEmpty());

    // Picking index 1 selects g2, whose single workspace w3 then becomes the selected one without
    // a further pick.
    view.pickAnswer = 1;
    await(state->workspaceGroupPress());
    EXPECT_EQ(state->selectedWorkspaceGroup()->id, QStringLiteral("g2"));
    EXPECT_EQ(state->workspaces().size(), 1);
    EXPECT_EQ(state->selectedWorkspace()->id, QStringLiteral("w3"));
    view.pickAnswer = 0;
    await(state->workspacePress());
    view.pickAnswer = 2;
    await(state->languagePress());
    EXPECT_EQ(state->selectedWorkflowLanguage()->id, QStringLiteral("xx"));
    EXPECT_EQ(CreateSettingState::languageLabel(*state->selectedWorkflowLanguage()), QStringLiteral("xx"));
    // Group and workspace choices go to the groups service in that order; the language goes to the
    // config.
    EXPECT_EQ(fakes.workspaceGroups->stored, (QStringList { "group:g2", "workspace:w3" }));
    EXPECT_EQ(fakes.config->stored, QStringList { "xx" });
}

TEST_F(CreateStateTest, TheAIToolkitIsOfferedForItsLanguagesAndSentOnlyThere)
{
    fakes.seed();
    auto state = makeState(1);
    state->loadWorkspace();
    state->loadLanguage();
    // Index 1 is Chinese, a language the toolkit supports.
    view.pickAnswer = 1; // Chinese: in the AI lists
    await(state->languagePress());
    EXPECT_TRUE(state->isAIToolkitAvailable());
    state->enableAIToolkitPress(true);
    // A nullopt press leaves the flag as it was, so it stays on.
    state->enableAIToolkitPress(std::nullopt);
    EXPECT_TRUE(state->isAIToolkitEnabled());

    view.pickAnswer = 0; // English: in neither list
    await(state->languagePress());
    EXPECT_FALSE(state->isAIToolkitAvailable());
    // Switching to English hides the toolkit but keeps the flag; the queued task still carries
    // false, as only a supported language sends it.
    EXPECT_TRUE(state->isAIToolkitEnabled());
    await(state->uploadPress());
    ASSERT_EQ(fakes.tasks->tasks().size(), 1);
    EXPECT_FALSE(fakes.tasks->tasks().first()->enableAIToolkit);

    auto again = makeState(1);
    again->loadWorkspace();
    again->loadLanguage();
    view.pickAnswer = 1;
    await(again->languagePress());
    again->enableAIToolkitPress(true);
    await(again->uploadPress());
    ASSERT_EQ(fakes.tasks->tasks().size(), 2);
    EXPECT_TRUE(fakes.tasks->tasks().last()->enableAIToolkit);
}

TEST_F(CreateStateTest, UploadChecksInOrderAndQueuesNothingOnFailure)
{
    // Each case removes the workspace groups, the preferred languages or a thumbnail, and names
    // the single error expected.
    struct Case {
        const char* name;
        bool missingThumbnail;
        bool workspace;
        bool language;
        int error;
    };
    // The thumbnail check runs first, and the workspace check (322) comes before the language
    // check (321), so a case missing both reports 322.
    const std::vector<Case> cases = {
        { "a thumbnail still missing", true, false, false, 320 },
        { "neither workspace nor language", false, false, false, 322 },
        { "no workspace", false, false, true, 322 },
        { "no language", false, true, false, 321 },
    };
    for (const auto& c : cases) {
        CreateFakes local;
        local.seed();
        if (!c.workspace) {
            local.workspaceGroups->groups.clear();
        }
        if (!c.language) {
            local.config->preferred.clear();
        }
        ScriptedCreateView localView;
        QList<std::shared_ptr<VideoEntity>> list { entityWithThumbnails(dir, "a.mp4", false),
            entityWithThumbnails(dir, "b.mp4", false, c.missingThumbnail ? 0 : 1) };
        CreateSettingState state(list, false, local.services(), &localView);
        state.loadWorkspace();
        state.loadLanguage();
        // Errors from loading emptied lists are cleared, so only the one from upload is compared.
        localView.errors.clear();
        await(state.uploadPress());
        EXPECT_EQ(localView.errors, QList<int> { c.error }) << c.name;
        EXPECT_EQ(local.tasks->addCalls, 0) << c.name;
        // A failed check queues nothing and leaves the page editable.
        EXPECT_TRUE(state.isEditable()) << c.name;
    }
}

TEST_F(CreateStateTest, UploadQueuesOneTaskPerEntryNamedByPositionOnce)
{
    fakes.seed();
    // Camera entries, so every queued task deletes its video afterwards.
    auto state = makeState(3, true);
    state->loadWorkspace();
    state->loadLanguage();
    view.pickAnswer = 1;
    // Index 1 in the workspace picker is w2, the private workspace checked on each task below.
    await(state->workspacePress()); // the private workspace
    state->thumbnailPress(2);
    // Blanks trim to an empty name, so this entry falls back to its untitled name.
    state->setNameText(QStringLiteral("   "));
    // Slot 3 is the end of three entries, so v0 moves last; the order is read back rather than
    // assumed.
    state->onVideoReorder(0, 3);
    const QStringList order = files(*state);
    const QString firstImage = *state->videoEntities()[0]->info().value().thumbnails()->begin();
    const QString secondImage = state->videoEntities()[0]->info().value().thumbnails()->at(1);

    // The second press starts before the first has finished, yet only one add call and one task
    // page follow.
    auto first = state->uploadPress();
    auto second = state->uploadPress();
    awaitTask(std::move(first), "first");
    awaitTask(std::move(second), "second");

    EXPECT_EQ(fakes.tasks->addCalls, 1);
    EXPECT_EQ(view.taskPages, 1);
    EXPECT_EQ(fakes.executor->status(), vandrel::services::TaskExecutorStatus::running);
    ASSERT_EQ(fakes.tasks->tasks().size(), 3);
    QSet<QString> ids;
    for (int p = 0; p < 3; ++p) {
        const auto& task = *fakes.tasks->tasks()[p];
        ids.insert(task.id);
        // Names come from the final position, numbered because there are several entries.
        EXPECT_EQ(task.name, getUntitledWorkflowName(p));
        EXPECT_EQ(QFileInfo(task.video).fileName(), order[p]);
        EXPECT_EQ(task.workspaceId, QStringLiteral("w2"));
        EXPECT_TRUE(task.workspaceIsPrivate);
        EXPECT_EQ(task.languageId, QStringLiteral("en"));
        EXPECT_TRUE(task.isCamera);
        EXPECT_TRUE(task.deleteVideo);
        EXPECT_FALSE(task.enableAIToolkit);
    }
    EXPECT_EQ(ids.size(), 3);
    // The task owns its video and first thumbnail; the others nobody shows any more.
    EXPECT_EQ(fakes.tasks->tasks()[0]->image, firstImage);
    EXPECT_TRUE(QFile::exists(firstImage));
    EXPECT_TRUE(QFile::exists(fakes.tasks->tasks()[0]->video));
    // The first thumbnail passes to the task; the second belongs to no one any more and is
    // deleted.
    EXPECT_FALSE(QFile::exists(secondImage));

    // Once handed over, nothing leaves through the page's own exits.
    EXPECT_FALSE(state->isEditable());
    // Back, remove and edit all do nothing after handover: no confirmation, no editor, no entry
    // lost.
    await(state->onBackKey());
    await(state->removePress());
    await(state->editPress());
    EXPECT_EQ(view.confirmations, 0);
    EXPECT_TRUE(view.editorPaths.isEmpty());
    EXPECT_EQ(state->videoEntities().size(), 3);
}

TEST_F(CreateStateTest, OneUnnamedEntryIsUntitledWithoutANumber)
{
    fakes.seed();
    auto state = makeState(1);
    state->loadWorkspace();
    state->loadLanguage();
    await(state->uploadPress());
    ASSERT_EQ(fakes.tasks->tasks().size(), 1);
    EXPECT_EQ(fakes.tasks->tasks().first()->name, QStringLiteral("Untitled Workflow"));
    // A picked, non-camera video is never deleted after upload.
    EXPECT_FALSE(fakes.tasks->tasks().first()->deleteVideo);
}

TEST_F(CreateStateTest, EditReplacesTheEntryOnlyWhenTheEditorMadeANewFile)
{
    // Flagged as a recording, though the session itself is not a camera one.
    auto recording = entityWithThumbnails(dir, "rec.mp4", true);
    auto picked = entityWithThumbnails(dir, "picked.mp4", false);
    auto state = makeState({ recording, picked }, false);
    state->thumbnailPress(1);
    state->setNameText(QStringLiteral("Picked"));
    const auto before = state->videoEntities();

    // Unchanged result: the very same entries, files and thumbnails.
    for (const int position : { 0, 1 }) {
        state->thumbnailPress(position);
        // The editor answers with the entry's own path, which counts as no change.
        view.editAnswer = CreateEditResult { state->videoEntities()[position]->file(), std::nullopt };
        await(state->editPress());
    }
    EXPECT_EQ(state->videoEntities(), before);
    EXPECT_TRUE(QFile::exists(recording->file()));
    EXPECT_EQ(view.editorTimeline, (QList<bool> { true, true }));
    // Each editor opening is wrapped in enter and leave calls with the argument 0.
    EXPECT_EQ(fakes.highLoad, (QStringList { "enter:0", "leave:0", "enter:0", "leave:0" }));

    // The editor's IP flag follows the checks while it is open, and is let go afterwards.
    view.onEditorOpen = [this] { fakes.ipApi->accessResultStream().add({ false, QStringLiteral("10.0.0.1") }); };
    // A new file replaces the picked entry: the original stays on disk, the edit belongs to the app.
    const QString edited = dir.filePath(QStringLiteral("edited.mp4"));
    // An empty file is enough, since only its existence and path are checked.
    QFile(edited).open(QIODevice::WriteOnly);
    view.editAnswer = CreateEditResult { edited, std::nullopt };
    await(state->editPress());
    EXPECT_TRUE(view.blockedFlag->isDisposed());
    EXPECT_FALSE(fakes.ipApi->accessResultStream().hasListener());
    const auto& replaced = state->videoEntities()[1];
    EXPECT_EQ(replaced->file(), edited);
    // The edited file was made by the app, so it is marked for deletion, while the name carries
    // over.
    EXPECT_TRUE(replaced->deleteVideo());
    EXPECT_EQ(replaced->workflowName(), QStringLiteral("Picked"));
    EXPECT_TRUE(QFile::exists(picked->file()));
    view.onEditorOpen = nullptr;

    // A failed edit is reported by the step's name and changes nothing.
    view.editAnswer = CreateEditResult { std::nullopt, QStringLiteral("cutVideo") };
    await(state->editPress());
    ASSERT_EQ(fakes.logger->reports.size(), 1);
    EXPECT_EQ(fakes.logger->reports.front().first, QStringLiteral("cutVideo"));
    EXPECT_EQ(fakes.logger->reports.front().second, vandrel::services::CloudLoggerErrorType::editVideo);
    EXPECT_EQ(state->videoEntities()[1]->file(), edited);

    // Editing a second time over an edit deletes the first edit.
    const QString again = dir.filePath(QStringLiteral("edited2.mp4"));
    QFile(again).open(QIODevice::WriteOnly);
    view.editAnswer = CreateEditResult { again, std::nullopt };
    await(state->editPress());
    // The first edit belonged to the app, so it is deleted when replaced.
    EXPECT_FALSE(QFile::exists(edited));

    // The trim editor when the timeline editor is switched off.
    fakes.profile->newVideoEditor = false;
    // The editor closes with no answer; only which editor was opened is checked.
    view.editAnswer = std::nullopt;
    await(state->editPress());
    EXPECT_FALSE(view.editorTimeline.last());
}

TEST_F(CreateStateTest, CancelDeletesExactlyTheFilesTheAppOwns)
{
    auto recording = entityWithThumbnails(dir, "rec.mp4", true);
    auto picked = entityWithThumbnails(dir, "picked.mp4", false);
    // Thumbnails of both entries are collected up front, since cancelling deletes all of them.
    const QStringList thumbnails = *recording->info().value().thumbnails() + *picked->info().value().thumbnails();
    auto state = makeState({ recording, picked }, false);

    // Declining and dismissing the question both keep the page open and the files in place.
    for (const auto answer : { std::optional<bool>(false), std::optional<bool>() }) {
        view.cancelAnswer = answer;
        await(state->onBackKey());
        EXPECT_EQ(view.closes, 0);
        EXPECT_TRUE(QFile::exists(recording->file()));
    }

    view.cancelAnswer = true;
    await(state->onBackKey());
    EXPECT_EQ(view.closes, 1);
    // Only the recording's video is deleted; the picked video stays, while every thumbnail goes.
    EXPECT_FALSE(QFile::exists(recording->file()));
    EXPECT_TRUE(QFile::exists(picked->file()));
    for (const auto& image : thumbnails) {
        EXPECT_FALSE(QFile::exists(image)) << image.toStdString();
    }
}

} // namespace
