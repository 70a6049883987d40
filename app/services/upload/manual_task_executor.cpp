/*
 * Drives the upload queue one step at a time. goTo picks the first field the task still lacks and
 * starts the matching step. That step's callbacks store the result in the repository, and stepOver
 * then calls processOver, which reads the first unfinished task again. Each step carries the run
 * number taken in goTo, and stop and the queue's end bump that number so that late answers are
 * dropped. m_alive is shared with every callback and coroutine, so nothing touches the executor
 * after its destructor. m_workflowRequests keeps a second run from sending a workflow request that
 * is already out.
 */
#include "app/services/upload/manual_task_executor.h"

#include "app/services/api/workflow_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/logger/cloud_logger.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/upload/cloud_filestore.h"
#include "app/services/upload/task_repository.h"
#include "app/services/utility/device_info.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vandrel::services {

// Each message is stored together with the matching code constant from the header (330 to 334).
const QString ManualTaskExecutor::kUserCancelMessage = QStringLiteral("User Cancel");
const QString ManualTaskExecutor::kProbeDurationMessage = QStringLiteral("ProbeDuration Error");
const QString ManualTaskExecutor::kTranscodeVideoMessage = QStringLiteral("TranscodeVideo Error");
const QString ManualTaskExecutor::kUploadVideoMessage = QStringLiteral("UploadVideo Error");
const QString ManualTaskExecutor::kCreateWorkflowMessage = QStringLiteral("CreateWorkflow Error");

namespace {

// Query parameters of storage addresses that grant access by themselves.
bool isSecretParameter(const QString& name)
{
    // The pattern is built once and matches anywhere in the name, so both "Signature" and
    // "X-Amz-Security-Token" count as secret.
    static const QRegularExpression secret(
        QStringLiteral("token|signature|accesskey|credential|security"), QRegularExpression::CaseInsensitiveOption);
    return secret.match(name).hasMatch();
}

QString redactAddress(const QString& address)
{
    QUrl url(address);
    if (!url.isValid() || !url.hasQuery()) {
        return address;
    }
    QUrlQuery query(url);
    // The items are taken fully encoded so that the untouched values go back with their encoding
    // intact.
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto& [name, value] : items) {
        if (isSecretParameter(name)) {
            value = QStringLiteral("REDACTED");
        }
    }
    query.setQueryItems(items);
    url.setQuery(query);
    return url.toString();
}

} // namespace

// When no device source is given, the platform's own device details are used.
ManualTaskExecutor::ManualTaskExecutor(std::shared_ptr<AuthHandler> authHandler,
    std::shared_ptr<CloudFilestore> cloudFilestore, std::shared_ptr<CloudLogger> cloudLogger,
    std::shared_ptr<MediaProcessor> mediaProcessor, std::shared_ptr<ProfileRepository> profileRepository,
    std::shared_ptr<TaskRepository> taskRepository, std::shared_ptr<WorkflowApi> workflowApi, DeviceSource device)
    : m_authHandler(std::move(authHandler))
    , m_cloudFilestore(std::move(cloudFilestore))
    , m_cloudLogger(std::move(cloudLogger))
    , m_mediaProcessor(std::move(mediaProcessor))
    , m_profileRepository(std::move(profileRepository))
    , m_taskRepository(std::move(taskRepository))
    , m_workflowApi(std::move(workflowApi))
    , m_device(device ? std::move(device) : DeviceSource(&ManualTaskExecutor::platformDevice))
{
}

// Clearing the alive flag first makes every callback and suspended coroutine that still holds it
// return without touching this object.
ManualTaskExecutor::~ManualTaskExecutor()
{
    *m_alive = false;
    // The member is cleared before the call, so the action runs at most once, even if it reaches
    // back into the executor.
    if (auto cancel = std::exchange(m_cancel, nullptr)) {
        cancel();
    }
}

ManualTaskExecutor::UploadDevice ManualTaskExecutor::platformDevice()
{
    // The computer name serves as the hardware field, and the version comes from the build's
    // VANDREL_VERSION.
    return { DeviceInfo::computerName(), DeviceInfo::osVersion(), QStringLiteral(VANDREL_VERSION) };
}

void ManualTaskExecutor::start()
{
    // start only acts from idle. With an empty queue it stays idle and sends no notification.
    if (m_status != TaskExecutorStatus::idle) {
        return;
    }
    auto task = m_taskRepository->getFirstUnfinishTask();
    if (!task) {
        return;
    }
    m_status = TaskExecutorStatus::running;
    goTo(std::move(task));
}

void ManualTaskExecutor::stop()
{
    if (m_status != TaskExecutorStatus::running) {
        return;
    }
    // Idle first, so that whatever the cancelled step still reports finds nothing to advance.
    m_status = TaskExecutorStatus::idle;
    // After the bump, every callback of the stopped step fails its run check and cannot store
    // anything or move the executor on.
    ++m_run;
    notify();
    if (auto cancel = std::exchange(m_cancel, nullptr)) {
        cancel();
    }
}

void ManualTaskExecutor::releaseFreedMemory()
{
#if defined(__GLIBC__)
    // The program may now idle for hours. What the uploads and the pages that followed them freed
    // is still held by the allocator, in the arenas of the threads that used it; handing it back
    // keeps the program's size from growing with every upload of a session. Deferred, so that what
    // the listeners just released is freed first.
    QTimer::singleShot(0, [] { malloc_trim(0); });
#endif
}

// This runs after each stored result. The first unfinished task may be the same task, now with its
// next step missing.
void ManualTaskExecutor::processOver()
{
    if (m_status == TaskExecutorStatus::idle) {
        return;
    }
    if (auto next = m_taskRepository->getFirstUnfinishTask()) {
        goTo(std::move(next));
        return;
    }
    // The queue has run out. The run bump and the cleared action leave nothing for a late answer
    // to act on.
    m_status = TaskExecutorStatus::idle;
    ++m_run;
    m_cancel = nullptr;
    notify();
    releaseFreedMemory();
}

void ManualTaskExecutor::updateProgress(double value)
{
    // NaN fails both comparisons.
    if (!(value >= 0 && value <= 100)) {
        return;
    }
    m_progress = value;
    notify();
}

std::optional<RunningProcess> ManualTaskExecutor::getRunningProcess() const
{
    // No snapshot is given while the executor is idle or before any step has set its task, step
    // and progress.
    if (m_status != TaskExecutorStatus::running || !m_task || !m_progress || !m_step) {
        return std::nullopt;
    }
    return RunningProcess { m_task->id, *m_progress, *m_step };
}

TaskExecutor::ListenerId ManualTaskExecutor::addListener(Listener listener)
{
    return m_listeners.add(std::move(listener));
}

void ManualTaskExecutor::removeListener(ListenerId id)
{
    m_listeners.remove(id);
}

void ManualTaskExecutor::notify()
{
    m_listeners.notify();
}

QString ManualTaskExecutor::redactedFieldMap(const UploadTask& task)
{
    Json json = task.toJson();
    // Only string values of these two keys are masked; a missing key or a null is left as it is.
    for (const char* key : { "videoUpload", "videoUploadGs" }) {
        if (json.contains(key) && json[key].is_string()) {
            json[key] = redactAddress(QString::fromStdString(json[key].get<std::string>())).toStdString();
        }
    }
    return QString::fromStdString(json.dump());
}

// For example, a task with a duration and a transcoded path but no upload address starts the
// upload step at 50.
void ManualTaskExecutor::goTo(std::shared_ptr<UploadTask> next)
{
    m_task = std::move(next);
    // Clearing the action stops a later stop from cancelling the previous step instead of this
    // one.
    m_cancel = nullptr;
    // The new number is taken before the step starts. If that step answers inside its own start,
    // its setCancel then comes from a superseded run and is ignored.
    const quint64 run = ++m_run;
    if (!m_task->videoDuration) {
        m_step = TaskExecutorProcess::probeDuration;
        m_progress = 0;
    } else if (!m_task->videoTranscoded) {
        m_step = TaskExecutorProcess::transcodeVideo;
        m_progress = 10;
    } else if (!m_task->videoUpload) {
        m_step = TaskExecutorProcess::uploadVideo;
        m_progress = 50;
    } else {
        m_step = TaskExecutorProcess::createWorkflow;
        m_progress = 90;
    }
    // The copy keeps this task for the log line, because a step that answers at once may already
    // have moved m_task on.
    const auto task = m_task;
    switch (*m_step) {
    case TaskExecutorProcess::probeDuration:
        probeDuration(run);
        break;
    case TaskExecutorProcess::transcodeVideo:
        transcodeVideo(run);
        break;
    case TaskExecutorProcess::uploadVideo:
        // uploadVideo and createWorkflow are coroutines. Their Tasks are discarded and they run on
        // by themselves after their first suspension.
        uploadVideo(run);
        break;
    case TaskExecutorProcess::createWorkflow:
        createWorkflow(run);
        break;
    }
    qDebug().noquote() << "Upload task" << redactedFieldMap(*task);
    notify();
}

bool ManualTaskExecutor::isCurrent(quint64 run) const
{
    // A run is current only while it is the latest and the executor is running, so stop and the
    // queue's end both make every earlier run stale.
    return run == m_run && m_status == TaskExecutorStatus::running;
}

void ManualTaskExecutor::setCancel(quint64 run, CancelAction cancel)
{
    // A cancel action from a superseded run is dropped instead of replacing the current step's.
    if (run == m_run) {
        m_cancel = std::move(cancel);
    }
}

void ManualTaskExecutor::stepOver(quint64 run)
{
    if (isCurrent(run)) {
        processOver();
    }
}

QCoro::Task<void> ManualTaskExecutor::storeResult(quint64 run, QCoro::Task<void> store, const char* what)
{
    // The flag is copied because the coroutine may resume after the executor is gone.
    const auto alive = m_alive;
    try {
        co_await std::move(store);
    } catch (const std::exception& e) {
        // A failed store is only logged and the executor still moves on, so a broken save cannot
        // stall the queue.
        qWarning() << "Storing the" << what << "failed:" << e.what();
    }
    if (*alive) {
        stepOver(run);
    }
}

QCoro::Task<void> ManualTaskExecutor::storeFailure(quint64 run, QString id, int code, QString message,
    std::optional<CloudLoggerErrorType> reportType, std::optional<QString> report)
{
    const auto alive = m_alive;
    try {
        // The failure is stored before the report is sent and before the executor moves on.
        // Without a reportType, nothing goes to the cloud logger.
        co_await m_taskRepository->updateToFailed(id, code, message);
    } catch (const std::exception& e) {
        qWarning() << "Storing the failure failed:" << e.what();
    }
    if (!*alive) {
        co_return;
    }
    if (reportType) {
        addErrorLogInBackground(m_cloudLogger, report, *reportType);
    }
    stepOver(run);
}

void ManualTaskExecutor::probeDuration(quint64 run)
{
    const QString id = m_task->id;
    const auto alive = m_alive;
    auto cancel = m_mediaProcessor->probeDuration(
        m_task->video,
        [this, alive, run, id](double seconds) {
            // A result is stored only for the run that started this probe; after a stop or a newer
            // step it is dropped.
            if (!*alive || run != m_run) {
                return;
            }
            storeResult(run, m_taskRepository->updateVideoDuration(id, seconds), "duration");
        },
        [this, alive, run, id](std::optional<QString> message) {
            if (!*alive || run != m_run) {
                return;
            }
            storeFailure(
                run, id, kProbeDurationCode, kProbeDurationMessage, CloudLoggerErrorType::probeDuration, message);
        });
    setCancel(run, std::move(cancel));
}

void ManualTaskExecutor::transcodeVideo(quint64 run)
{
    const QString id = m_task->id;
    const auto alive = m_alive;
    auto cancel = m_mediaProcessor->transcodeVideo(
        m_task->video, *m_task->videoDuration,
        [this, alive, run](double fraction) {
            if (*alive && isCurrent(run)) {
                // A fraction past the end (FFmpeg's clock can overshoot) still ends the step's share at 50.
                updateProgress(10 + 40 * std::min(fraction, 1.0));
            }
        },
        [this, alive, run, id](QString path) {
            if (!*alive || run != m_run) {
                return;
            }
            storeResult(run, m_taskRepository->updateVideoTranscoded(id, path), "transcoded copy");
        },
        [this, alive, run, id](std::optional<QString> message) {
            if (!*alive || run != m_run) {
                return;
            }
            storeFailure(
                run, id, kTranscodeVideoCode, kTranscodeVideoMessage, CloudLoggerErrorType::transcodeVideo, message);
        });
    setCancel(run, std::move(cancel));
}

QCoro::Task<platform::CancelTokenPtr> ManualTaskExecutor::beginServiceStep(quint64 run, int code, QString message)
{
    const auto alive = m_alive;
    // A signed-out user fails the step at once, with no cloud log report, and no token is
    // returned.
    if (!m_authHandler->isSignedIn()) {
        co_await storeFailure(run, m_task->id, code, std::move(message));
        co_return platform::CancelTokenPtr();
    }
    auto cancelled = std::make_shared<platform::CancelToken>();
    // The token is installed as the cancel action before the refresh, so a stop during the refresh
    // marks it cancelled.
    setCancel(run, platform::CancelToken::actionFor(cancelled));
    try {
        co_await m_authHandler->refreshAuth();
    } catch (const std::exception& e) {
        // A failed refresh is only logged and the step goes on with the token it already has.
        qWarning() << "Token refresh failed:" << e.what();
    }
    if (!*alive || cancelled->isCancelled() || run != m_run) {
        co_return platform::CancelTokenPtr();
    }
    co_return cancelled;
}

QCoro::Task<void> ManualTaskExecutor::uploadVideo(quint64 run)
{
    const auto alive = m_alive;
    // The task is held locally because m_task may move to another task while this coroutine is
    // suspended.
    const auto task = m_task;
    const QString id = task->id;
    const auto cancelled = co_await beginServiceStep(run, kUploadVideoCode, kUploadVideoMessage);
    if (!cancelled) {
        co_return;
    }
    const auto user = m_profileRepository->user();
    // The user and sign-in are checked again because they may have changed during the refresh.
    if (!user || !m_authHandler->isSignedIn() || !task->videoTranscoded) {
        // Signed out while the token was refreshed.
        co_await storeFailure(run, id, kUploadVideoCode, kUploadVideoMessage);
        co_return;
    }
    auto cancel = m_cloudFilestore->uploadVideo(
        user->organization, *task->videoTranscoded,
        [this, alive, run, id, cancelled](QString address, std::optional<QString> storageUri) {
            // Upload callbacks also check the step's token, so after a stop nothing is stored even
            // if the filestore still answers.
            if (!*alive || cancelled->isCancelled() || run != m_run) {
                return;
            }
            storeResult(run, m_taskRepository->updateVideoUploaded(id, address, storageUri), "upload");
        },
        [this, alive, run, id, cancelled](QString message) {
            if (!*alive || cancelled->isCancelled() || run != m_run) {
                return;
            }
            // The report puts the auth handler's debug info in parentheses after the filestore's
            // message.
            const QString report = message + QStringLiteral(" (") + m_authHandler->getDebugInfo() + QStringLiteral(")");
            storeFailure(run, id, kUploadVideoCode, kUploadVideoMessage, CloudLoggerErrorType::uploadVideo, report);
        },
        [this, alive, run, cancelled](double fraction) {
            if (*alive && !cancelled->isCancelled() && isCurrent(run)) {
                // The upload's 0 to 1 fraction maps onto 50 to 90; for example, 0.25 gives 60.
                updateProgress(50 + 40 * fraction);
            }
        });
    // The upload's own cancel action is attached to the step's token, and the token's action stays
    // the step's cancel.
    cancelled->attach(cancel);
    setCancel(run, platform::CancelToken::actionFor(cancelled));
}

QCoro::Task<void> ManualTaskExecutor::createWorkflow(quint64 run)
{
    const auto alive = m_alive;
    const auto task = m_task;
    const QString id = task->id;
    // A request for this task is already out, from a run that was stopped and started again, so
    // this run waits for its answer instead of sending another.
    if (m_workflowRequests.contains(id)) {
        awaitWorkflowRequest(run, id);
        co_return;
    }
    const auto cancelled = co_await beginServiceStep(run, kCreateWorkflowCode, kCreateWorkflowMessage);
    if (!cancelled) {
        co_return;
    }
    // A stop and start during the refresh may have sent the request meanwhile.
    if (m_workflowRequests.contains(id)) {
        awaitWorkflowRequest(run, id);
        co_return;
    }
    const auto user = m_profileRepository->user();
    const auto token = m_authHandler->getIdToken();
    const UploadDevice device = m_device();
    // A missing user or ID token stores the failure without a cloud log report.
    if (!user || !token) {
        co_await storeFailure(run, id, kCreateWorkflowCode, kCreateWorkflowMessage);
        co_return;
    }
    InitializeWorkflowParams params;
    params.userToken = *token;
    params.video = task->videoUpload.value_or(QString());
    // Without a storage URI the plain download address is sent in both fields.
    params.videoGsURL = task->videoUploadGs.value_or(params.video);
    params.title = task->name;
    params.organization = user->organization;
    params.languageCode = task->languageId;
    params.group = task->workspaceId;
    params.enableAIToolkit = task->enableAIToolkit;
    params.hardware = device.hardware;
    params.source = task->isCamera ? QStringLiteral("camera") : QStringLiteral("library");
    // The OS field is always prefixed with "windows ".
    params.os = QStringLiteral("windows ") + device.osVersion;
    params.version = device.appVersion;

    std::optional<QString> workflowId;
    // From here until its answer is stored, the service may already hold the workflow: another run
    // must not ask for it again.
    m_workflowRequests[id];
    try {
        workflowId = co_await m_workflowApi->initializeWorkflow(params);
    } catch (const std::exception& e) {
        qWarning() << "Workflow request failed:" << e.what();
    }
    // If the executor is gone, the coroutine ends here without storing the answer.
    if (!*alive) {
        co_return;
    }
    // A stop during the request still records its answer: the workflow exists on the service,
    // and a resume must not create it twice. It only does not move the executor on.
    try {
        if (workflowId) {
            co_await m_taskRepository->updateToSucceed(id, *workflowId);
        } else {
            co_await m_taskRepository->updateToFailed(id, kCreateWorkflowCode, kCreateWorkflowMessage);
        }
    } catch (const std::exception& e) {
        qWarning() << "Storing the workflow result failed:" << e.what();
    }
    if (!*alive) {
        co_return;
    }
    // The entry is settled only after the answer is stored, so the waiting runs find the task
    // finished.
    settleWorkflowRequest(id);
    // The run check is left to stepOver; the token covers a stop made while the request was out.
    if (*alive && !cancelled->isCancelled()) {
        stepOver(run);
    }
}

void ManualTaskExecutor::awaitWorkflowRequest(quint64 run, const QString& id)
{
    // The waiting run gets its own token as its cancel action, so a stop can drop it without
    // touching the request itself.
    auto cancelled = std::make_shared<platform::CancelToken>();
    setCancel(run, platform::CancelToken::actionFor(cancelled));
    // The resume captures no alive flag. Only settleWorkflowRequest calls it, from a coroutine
    // that has just checked the flag.
    m_workflowRequests[id].push_back([this, run, cancelled] {
        if (!cancelled->isCancelled()) {
            stepOver(run);
        }
    });
}

void ManualTaskExecutor::settleWorkflowRequest(const QString& id)
{
    const auto it = m_workflowRequests.find(id);
    if (it == m_workflowRequests.end()) {
        return;
    }
    // The list is moved out and its entry erased before any resume runs, so whatever the resumes
    // start sees the request as no longer out.
    const auto waiting = std::move(it->second);
    m_workflowRequests.erase(it);
    // The answer is stored: the task is finished, and a waiting run moves on to the next one.
    for (const auto& resume : waiting) {
        resume();
    }
}

} // namespace vandrel::services
