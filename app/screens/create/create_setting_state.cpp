/*
 * Holds the logic of the create-settings page: the chosen videos, the selected position and its
 * name field, and the workspace, language and AI-toolkit choices. The page reaches it only through
 * the CreateSettingView interface, for dialogs, pickers, errors and navigation. Each press handler
 * follows the same pattern: it sets m_busy through beginAwaitedAction, awaits the view, checks
 * through a QPointer that the state still exists, clears m_busy, applies the result and emits
 * changed(). After uploadPress or a confirmed cancel, m_submitted is set and the entries are no
 * longer rewritten.
 */
#include "app/screens/create/create_setting_state.h"

#include "app/screens/create/create_setting_view.h"
#include "app/screens/create/untitled_workflow_name.h"
#include "app/services/api/ip_restriction_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/localization/localization.h"
#include "app/services/logger/cloud_logger.h"
#include "app/services/picker/video_picker.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/services/upload/task_executor.h"
#include "app/services/upload/task_repository.h"
#include "app/services/upload/upload_task.h"
#include "app/services/video/video_entity.h"
#include "app/services/video/video_entity_factory.h"

#include <QDebug>
#include <QTimer>
#include <QUuid>

namespace vandrel::screens {

using services::AppError;
using services::translate;
using services::VideoEntity;

namespace {

// Pads with leading zeros to a minimum width of two: 3 becomes "03", 12 stays "12" and 123 stays
// "123".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Pairs a code with its translated message, in the form that showError takes.
AppError errorOf(int code, const QString& key)
{
    return AppError { code, translate(key) };
}

} // namespace

CreateSettingState::CreateSettingState(QList<std::shared_ptr<VideoEntity>> videoEntities, bool isCamera,
    Services services, CreateSettingView* view, QObject* parent)
    : QObject(parent)
    , m_videoEntities(std::move(videoEntities))
    , m_isCamera(isCamera)
    , m_services(std::move(services))
    , m_view(view)
{
    // With no videos, the name field keeps its default value.
    if (!m_videoEntities.isEmpty()) {
        m_nameText = m_videoEntities.first()->workflowName();
    }
}

CreateSettingState::~CreateSettingState() = default;

// A single video gets the plain untitled name. With several, the selected position is passed,
// matching the names that uploadPress gives to entries left empty.
QString CreateSettingState::nameHint() const
{
    if (m_videoEntities.size() == 1) {
        return getUntitledWorkflowName();
    }
    return getUntitledWorkflowName(m_selectedIndex);
}

std::optional<QString> CreateSettingState::headerTitle() const
{
    // Only shown for two or more videos. The index is one-based and both numbers are padded, so
    // the second of twelve videos gives "02" and "12".
    if (m_videoEntities.size() < 2) {
        return std::nullopt;
    }
    return translate(QStringLiteral("create_setting_page__title"),
        { { QStringLiteral("index"), twoDigits(m_selectedIndex + 1) },
            { QStringLiteral("total"), twoDigits(int(m_videoEntities.size())) } });
}

bool CreateSettingState::canSelectPrevious() const
{
    return m_selectedIndex >= 1;
}

bool CreateSettingState::canSelectNext() const
{
    // With no videos, size() - 1 is -1, so this is false for any non-negative index.
    return m_selectedIndex < m_videoEntities.size() - 1;
}

bool CreateSettingState::canAddVideos() const
{
    // kMaxVideos limits the total list, so with three videos loaded only kMaxVideos minus three
    // more can be added. Camera captures can never add videos.
    return !m_isCamera && m_videoEntities.size() < kMaxVideos && mayAct();
}

QString CreateSettingState::languageLabel(const services::WorkflowLanguage& language)
{
    // Falls back to the language id when the language has no name.
    return language.name.value_or(language.id);
}

void CreateSettingState::start()
{
    // The extraction runs outside high-load mode: entering and leaving it around calls that are not
    // waited for would only stop and restart a running upload.
    for (const auto& entity : std::as_const(m_videoEntities)) {
        entity->createThumbnails();
    }
    // Deferred to a later event-loop pass, so these loads, their changed() signals and any error
    // dialogs happen after start has returned.
    QTimer::singleShot(0, this, [this] {
        loadWorkspace();
        loadLanguage();
        updateAIToolKitLayout();
    });
}

void CreateSettingState::setNameText(const QString& text)
{
    m_nameText = text;
    // After submission or cancellation, the entries belong to the queue or are being deleted, so
    // only the field text is kept. Otherwise the entry stores the trimmed text: "  A " in the
    // field becomes the workflow name "A".
    if (m_submitted || m_videoEntities.isEmpty()) {
        return;
    }
    // The copy shares the file, the deletion flag and the thumbnails with the entry it replaces.
    m_videoEntities[m_selectedIndex] = m_videoEntities[m_selectedIndex]->copyWith(text.trimmed());
    emit changed();
}

void CreateSettingState::select(int position)
{
    // Out-of-range positions are ignored, which also covers an empty list.
    if (position < 0 || position >= m_videoEntities.size()) {
        return;
    }
    m_selectedIndex = position;
    // The field follows the selection before anything can write the old name into the new entry.
    m_nameText = m_videoEntities[position]->workflowName();
    // nameTextReplaced tells the view to overwrite its field without going through setNameText, so
    // the new entry is not rewritten.
    emit nameTextReplaced(m_nameText);
    emit changed();
}

void CreateSettingState::thumbnailPress(int position)
{
    select(position);
}

void CreateSettingState::previousPress()
{
    if (canSelectPrevious()) {
        select(m_selectedIndex - 1);
    }
}

void CreateSettingState::nextPress()
{
    if (canSelectNext()) {
        select(m_selectedIndex + 1);
    }
}

void CreateSettingState::onVideoReorder(int oldIndex, int newIndex)
{
    const int count = int(m_videoEntities.size());
    // newIndex is an insertion point counted before removal, so it may equal count, meaning "after
    // the last".
    if (!mayAct() || oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count) {
        return;
    }
    // Moving forward shifts the target down by one: with [a,b,c], moving 0 to 3 becomes move(0, 2)
    // and gives [b,c,a].
    if (oldIndex < newIndex) {
        newIndex -= 1;
    }
    m_videoEntities.move(oldIndex, newIndex);
    // The selection follows its video. In the example above, a selected b (index 1) satisfies 0 <
    // 1 <= 2 and becomes 0.
    if (m_selectedIndex == oldIndex) {
        m_selectedIndex = newIndex;
    } else if (oldIndex < m_selectedIndex && m_selectedIndex <= newIndex) {
        m_selectedIndex -= 1;
    } else if (newIndex <= m_selectedIndex && m_selectedIndex < oldIndex) {
        m_selectedIndex += 1;
    }
    emit changed();
}

void CreateSettingState::deleteEntry(const std::shared_ptr<VideoEntity>& entity)
{
    // Clean-up is started, never waited for.
    entity->delete_();
}

void CreateSettingState::replaceEntry(int position, std::shared_ptr<VideoEntity> entity)
{
    // Deletion of the old entry is started before it is overwritten. The position must be valid.
    deleteEntry(m_videoEntities[position]);
    m_videoEntities[position] = std::move(entity);
}

// Marks the state busy before awaiting the view, and returns false if the state was destroyed
// while the keyboard was dismissed. Callers then return at once; on true, they must clear m_busy
// themselves on each path they take.
QCoro::Task<bool> CreateSettingState::beginAwaitedAction()
{
    m_busy = true;
    QPointer<CreateSettingState> self = this;
    co_await m_view->dismissKeyboard();
    co_return !self.isNull();
}

QCoro::Task<> CreateSettingState::galleryPress()
{
    if (!canAddVideos()) {
        co_return;
    }
    QPointer<CreateSettingState> self = this;
    if (!co_await beginAwaitedAction()) {
        co_return;
    }
    // The services are copied to a local, so leaveHighLoad and the picker stay reachable after the
    // await even if the state is destroyed.
    const Services services = m_services;
    const int maxVideos = kMaxVideos - int(m_videoEntities.size());
    // The true flag asks the helper to pause IP restriction while the picker is open; the matching
    // leave call resumes it.
    services.enterHighLoad(true);
    std::optional<QList<std::shared_ptr<VideoEntity>>> picked;
    // A throwing picker is logged and treated as no pick, so leaveHighLoad still runs.
    try {
        picked = co_await services.picker->pickVideos(maxVideos);
    } catch (const std::exception& e) {
        qWarning() << "Picking videos failed:" << e.what();
    }
    services.leaveHighLoad(true);
    if (!self) {
        co_return;
    }
    m_busy = false;
    // New videos are appended at the end and start their thumbnails at once. The selection does
    // not move.
    if (picked && !picked->isEmpty()) {
        for (const auto& entity : std::as_const(*picked)) {
            entity->createThumbnails();
        }
        m_videoEntities.append(*picked);
    }
    emit changed();
}

QCoro::Task<> CreateSettingState::editPress()
{
    if (!mayAct() || m_videoEntities.isEmpty()) {
        co_return;
    }
    QPointer<CreateSettingState> self = this;
    if (!co_await beginAwaitedAction()) {
        co_return;
    }
    const Services services = m_services;
    // The position is captured before the await, and the edit result is applied to that same
    // position.
    const int position = m_selectedIndex;
    const QString path = m_videoEntities[position]->file();
    const bool timeline = services.profile->isNewVideoEditorEnable();

    services.enterHighLoad(false);
    // The editor receives a flag that becomes true whenever an access result is not allowed. After
    // the editor returns, the flag is disposed and the subscription cancelled, so later stream
    // events no longer write to it.
    auto ipBlocked = std::make_shared<services::ValueNotifier<bool>>(false);
    auto& stream = services.ipRestrictionApi->accessResultStream();
    const auto subscription = stream.listen([ipBlocked](const services::AccessIpResult& result) {
        if (!ipBlocked->isDisposed()) {
            ipBlocked->setValue(!result.allowed);
        }
    });
    std::optional<CreateEditResult> result;
    try {
        result = co_await m_view->openEditor(path, timeline, ipBlocked);
    } catch (const std::exception& e) {
        qWarning() << "The editor failed:" << e.what();
    }
    ipBlocked->dispose();
    stream.cancel(subscription);
    services.leaveHighLoad(false);
    if (!self) {
        co_return;
    }
    m_busy = false;
    // A cancelled or failed editor leaves the entries untouched; changed() still refreshes the
    // view now that m_busy is clear.
    if (!result) {
        emit changed();
        co_return;
    }
    if (result->file) {
        // An editor that changed nothing answers the input itself: the entry, its file and its
        // thumbnails stay exactly as they are.
        if (*result->file != m_videoEntities[position]->file()) {
            const QString name = m_videoEntities[position]->workflowName();
            // The new entry keeps the old workflow name, and replaceEntry starts deleting the old
            // entry.
            auto edited = services.entities->create(true, *result->file)->copyWith(name);
            edited->createThumbnails();
            replaceEntry(position, std::move(edited));
        }
    } else if (result->error) {
        // An editor error is only logged, in the background; the entry stays as it was.
        services::addErrorLogInBackground(services.logger, *result->error, services::CloudLoggerErrorType::editVideo);
    }
    emit changed();
}

QCoro::Task<> CreateSettingState::removePress()
{
    if (!mayAct() || m_videoEntities.isEmpty()) {
        co_return;
    }
    // Removing the only video means leaving the page, so it goes through the same cancel
    // confirmation as the back key.
    if (m_videoEntities.size() == 1) {
        co_await onBackKey();
        co_return;
    }
    // The following video moves into the removed slot. If the last one was removed, min picks the
    // new last: removing index 2 of 3 selects 1. select also reloads the name field.
    deleteEntry(m_videoEntities.takeAt(m_selectedIndex));
    select(std::min(m_selectedIndex, int(m_videoEntities.size()) - 1));
}

QCoro::Task<> CreateSettingState::onBackKey()
{
    if (!mayAct()) {
        co_return;
    }
    QPointer<CreateSettingState> self = this;
    if (!co_await beginAwaitedAction()) {
        co_return;
    }
    const auto answer = co_await m_view->confirmCancel();
    if (!self) {
        co_return;
    }
    m_busy = false;
    // Only an explicit true cancels. A dismissed dialog (nullopt) or false keeps the page.
    if (answer != std::optional<bool>(true)) {
        co_return;
    }
    // Set before the deletions, so that later name edits or presses do not touch entries that are
    // being removed.
    m_submitted = true;
    for (const auto& entity : std::as_const(m_videoEntities)) {
        deleteEntry(entity);
    }
    m_view->close();
}

void CreateSettingState::loadWorkspace()
{
    // When signed out, the lists stay empty, so the workspace pickers return at once.
    if (!m_services.auth->isSignedIn()) {
        return;
    }
    const auto& repository = *m_services.workspaceGroups;
    m_workspaceGroups = repository.getWorkspaceGroupList();
    m_selectedWorkspaceGroup = repository.getPreferWorkspaceGroup();
    // The workspaces come from the preferred group, while the preferred workspace is read
    // separately from the repository.
    m_workspaces
        = m_selectedWorkspaceGroup ? m_selectedWorkspaceGroup->workspaces : QList<services::VandrelWorkspace>();
    m_selectedWorkspace = repository.getPreferWorkspace();
    emit changed();
    // changed() is emitted first, so the view already shows the empty lists when the error
    // appears.
    if (m_workspaces.isEmpty()) {
        m_view->showError(errorOf(301, QStringLiteral("error_301_authorized_workspace_empty")));
    }
}

void CreateSettingState::loadLanguage()
{
    if (!m_services.auth->isSignedIn()) {
        return;
    }
    const auto locale = m_services.uiLocale();
    // Both the list and the preferred entry depend on the current UI locale.
    m_workflowLanguages = m_services.config->getWorkflowLanguageList(locale);
    m_selectedWorkflowLanguage = m_services.config->getPreferWorkflowLanguage(locale);
    emit changed();
    if (m_workflowLanguages.isEmpty()) {
        m_view->showError(errorOf(300, QStringLiteral("error_300_workflow_language_empty")));
    }
}

void CreateSettingState::updateAIToolKitLayout()
{
    const auto lists = m_services.config->aiLanguageCodeList();
    // Available only when both code lists exist, a language is selected, and its id appears in
    // either list. The user's enabled flag is kept separately, and uploadPress combines the two.
    m_isAIToolkitAvailable = lists && m_selectedWorkflowLanguage
        && (lists->sopLanguageCodes.contains(m_selectedWorkflowLanguage->id)
            || lists->summaryLanguageCodes.contains(m_selectedWorkflowLanguage->id));
    emit changed();
}

QCoro::Task<> CreateSettingState::workspaceGroupPress()
{
    if (!mayAct() || m_workspaceGroups.isEmpty()) {
        co_return;
    }
    QPointer<CreateSettingState> self = this;
    if (!co_await beginAwaitedAction()) {
        co_return;
    }
    // The list is copied, so the returned index refers to the list that was actually shown.
    const auto groups = m_workspaceGroups;
    const auto chosen = co_await m_view->pickWorkspaceGroup(groups, m_selectedWorkspaceGroup);
    if (!self) {
        co_return;
    }
    if (!chosen || *chosen < 0 || *chosen >= groups.size()) {
        m_busy = false;
        co_return;
    }
    const auto group = groups[*chosen];
    const auto repository = m_services.workspaceGroups;
    // The preference is saved before the local state changes, so the state is checked again after
    // this await.
    co_await repository->setPreferWorkspaceGroup(group.id);
    if (!self) {
        co_return;
    }
    m_busy = false;
    m_selectedWorkspaceGroup = group;
    m_workspaces = group.workspaces;
    // The preferred workspace is read again, since changing the group can change it.
    m_selectedWorkspace = repository->getPreferWorkspace();
    emit changed();
}

QCoro::Task<> CreateSettingState::workspacePress()
{
    if (!mayAct() || m_workspaces.isEmpty()) {
        co_return;
    }
    QPointer<CreateSettingState> self = this;
    if (!co_await beginAwaitedAction()) {
        co_return;
    }
    const auto workspaces = m_workspaces;
    const auto chosen = co_await m_view->pickWorkspace(workspaces, m_selectedWorkspace);
    if (!self) {
        co_return;
    }
    if (!chosen || *chosen < 0 || *chosen >= workspaces.size()) {
        m_busy = false;
        co_return;
    }
    const auto workspace = workspaces[*chosen];
    co_await m_services.workspaceGroups->setPreferWorkspace(workspace.id);
    if (!self) {
        co_return;
    }
    m_busy = false;
    m_selectedWorkspace = workspace;
    emit changed();
}

QCoro::Task<> CreateSettingState::languagePress()
{
    if (!mayAct() || m_workflowLanguages.isEmpty()) {
        co_return;
    }
    QPointer<CreateSettingState> self = this;
    if (!co_await beginAwaitedAction()) {
        co_return;
    }
    const auto languages = m_workflowLanguages;
    const auto chosen = co_await m_view->pickLanguage(languages, m_selectedWorkflowLanguage);
    if (!self) {
        co_return;
    }
    // Here m_busy is cleared before the choice is checked, unlike in the workspace pickers.
    m_busy = false;
    if (!chosen || *chosen < 0 || *chosen >= languages.size()) {
        co_return;
    }
    // The selection and the AI-toolkit availability update at once. Saving the preference is
    // awaited last, with nothing after it that touches the state.
    m_selectedWorkflowLanguage = languages[*chosen];
    updateAIToolKitLayout();
    co_await m_services.config->setPreferWorkflowLanguage(languages[*chosen].id);
}

void CreateSettingState::enableAIToolkitPress(std::optional<bool> value)
{
    // An empty value is ignored, and so is any change after submission.
    if (!value || m_submitted) {
        return;
    }
    m_isAIToolkitEnabled = *value;
    emit changed();
}

QCoro::Task<> CreateSettingState::uploadPress()
{
    if (!mayAct()) {
        co_return;
    }
    // Checks run in this order: thumbnails for every video (320), then the workspace (322), then
    // the language (321). The first failure shows its error and stops. Disposed info counts as
    // having no thumbnails.
    for (const auto& entity : std::as_const(m_videoEntities)) {
        std::optional<QStringList> thumbnails;
        if (!entity->info().isDisposed()) {
            thumbnails = entity->info().value().thumbnails();
        }
        if (!thumbnails || thumbnails->isEmpty()) {
            m_view->showError(errorOf(320, QStringLiteral("error_320_video_thumbnail_creation_undone")));
            co_return;
        }
    }
    if (!m_selectedWorkspace) {
        m_view->showError(errorOf(322, QStringLiteral("error_322_no_workspace_select")));
        co_return;
    }
    if (!m_selectedWorkflowLanguage) {
        m_view->showError(errorOf(321, QStringLiteral("error_321_no_workflow_language_select")));
        co_return;
    }
    // From here the videos belong to the queue: a second press, back or an edit must not queue or
    // delete them again.
    m_submitted = true;

    QList<services::UploadTask> tasks;
    const bool single = m_videoEntities.size() == 1;
    for (int position = 0; position < m_videoEntities.size(); ++position) {
        const auto& entity = m_videoEntities[position];
        QString name = entity->workflowName().trimmed();
        // Empty names get the same untitled names that nameHint shows.
        if (name.isEmpty()) {
            name = single ? getUntitledWorkflowName() : getUntitledWorkflowName(position);
        }
        // Each task gets a fresh id and the first thumbnail, which the check above guarantees
        // exists. The AI toolkit is enabled only when it is both available and switched on.
        tasks.append(services::UploadTask {
            .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .name = name,
            .languageId = m_selectedWorkflowLanguage->id,
            .workspaceId = m_selectedWorkspace->id,
            .workspaceIsPrivate = m_selectedWorkspace->private_,
            .video = entity->file(),
            .image = entity->info().value().thumbnails()->first(),
            .isCamera = m_isCamera,
            .deleteVideo = entity->deleteVideo(),
            .enableAIToolkit = m_isAIToolkitAvailable && m_isAIToolkitEnabled,
        });
    }
    // The queue holds the tasks once addTasks returns; its saving is not waited for.
    m_services.tasks->addTasks(tasks);
    m_services.executor->start();
    for (const auto& entity : std::as_const(m_videoEntities)) {
        // Each entity is handed over only after its task is queued.
        entity->handOver();
    }
    emit changed();

    QPointer<CreateSettingState> self = this;
    // The keyboard is dismissed before the page is replaced. If the state is destroyed meanwhile,
    // the replacement is skipped.
    co_await m_view->dismissKeyboard();
    if (!self) {
        co_return;
    }
    m_view->replaceWithTaskPage();
}

} // namespace vandrel::screens
