/*
 * Holds what the task list shows and runs its commands. start() takes a first copy of the network
 * flag, the task queue in reversed order and the running process, then subscribes to the three
 * services. Each listener refreshes its own part and emits changed, and the page then calls rows()
 * to rebuild the rows. The commands are coroutines over the repository and the executor; those
 * that stop the executor start it again after the repository call.
 */
#include "app/screens/task_list/task_page_state.h"

#include "app/screens/home/home_routes.h"
#include "app/services/extension/time_expression.h"
#include "app/services/localization/localization.h"
#include "app/services/network/network_monitor.h"
#include "app/services/upload/task_repository.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/page_dialog.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace vandrel::screens {

using services::TaskExecutorProcess;
using services::translate;

namespace {

// A ratio that should be whole may come out a hair above it (10.000000001); that is not 11%.
constexpr double kProgressNoise = 1e-6;

// createWorkflow, and any value not listed, falls through to the creating-workflow text.
QString stepText(TaskExecutorProcess step)
{
    switch (step) {
    case TaskExecutorProcess::probeDuration:
        return translate(QStringLiteral("task_page__task_status_probing_video"));
    case TaskExecutorProcess::transcodeVideo:
        return translate(QStringLiteral("task_page__task_status_transcoding_video"));
    case TaskExecutorProcess::uploadVideo:
        return translate(QStringLiteral("task_page__task_status_uploading_video"));
    case TaskExecutorProcess::createWorkflow:
        break;
    }
    return translate(QStringLiteral("task_page__task_status_creating_workflow"));
}

// The label is made without a parent, ready to be handed to PageDialog; weight is a QFont::Weight
// value, such as the 300 and 400 used below.
QLabel* richLine(const QString& html, int pixelSize, int weight)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setText(html);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

} // namespace

TaskPageState::TaskPageState(QWidget* context)
    : QObject(context)
    , m_context(context)
{
}

TaskPageState::~TaskPageState()
{
    // The listener ids are set only in start(), so a state destroyed before start() removes
    // nothing.
    if (m_networkMonitorListener) {
        m_networkMonitor->removeListener(*m_networkMonitorListener);
    }
    if (m_taskExecutorListener) {
        m_taskExecutor->removeListener(*m_taskExecutorListener);
    }
    if (m_taskRepositoryListener) {
        m_taskRepository->removeListener(*m_taskRepositoryListener);
    }
}

void TaskPageState::start()
{
    // All three listeners are added together, so the network id alone shows whether start()
    // already ran; a second call does nothing.
    if (m_networkMonitorListener) {
        return;
    }
    m_isConnected = m_networkMonitor->isConnected();
    takeTasks();
    m_runningProcess = m_taskExecutor->getRunningProcess();

    // The event's own flag is not used: the monitor's current one is what the band shows.
    m_networkMonitorListener = m_networkMonitor->addListener([this](bool) {
        m_isConnected = m_networkMonitor->isConnected();
        emit changed();
    });
    m_taskRepositoryListener = m_taskRepository->addListener([this] {
        takeTasks();
        emit changed();
    });
    m_taskExecutorListener = m_taskExecutor->addListener([this] {
        m_runningProcess = m_taskExecutor->getRunningProcess();
        emit changed();
    });
    // An immediately called coroutine lambda that captures nothing: its QPointer parameter is
    // copied into the coroutine frame, so a state destroyed before the answer arrives reads as
    // null and is not touched.
    [](QPointer<TaskPageState> self) -> QCoro::Task<void> {
        const bool permission = co_await home_routes::havePermissionToSaveGallery();
        if (self) {
            self->m_galleryPermission = permission;
            emit self->changed();
        }
    }(this);
}

void TaskPageState::takeTasks()
{
    // Copies the tasks in reverse, so the repository's last task is listed first.
    m_uploadTask.clear();
    const auto& tasks = m_taskRepository->tasks();
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        m_uploadTask.append(**it);
    }
}

QString TaskPageState::percentText(double progress)
{
    // Examples: 42.3 gives 43%; 10.000000001 becomes 9.999999 after the noise is subtracted, whose
    // ceiling is 10%; 0 gives the ceiling of -0.000001, which is -0.0, and the cast makes it 0%.
    return QString::number(static_cast<long long>(std::ceil(progress - kProgressNoise))) + QLatin1Char('%');
}

QList<TaskRow> TaskPageState::rows() const
{
    QList<TaskRow> rows;
    for (const auto& task : m_uploadTask) {
        TaskRow row;
        row.id = task.id;
        row.name = task.name;
        row.image = task.image;
        if (task.videoDuration) {
            // Rounds up the same way, so a duration of 61.2 s is shown as 62 seconds.
            const auto seconds = static_cast<long long>(std::ceil(*task.videoDuration - kProgressNoise));
            row.duration = services::TimeExpression::toStringMinuteSecond(std::chrono::seconds(seconds));
        }
        // The checks go in this order, so a task marked succeed is shown as succeeded even if
        // isFinish is also true, and the running process is matched only against unfinished tasks.
        if (task.succeed) {
            row.kind = TaskRow::Kind::succeeded;
            row.status = translate(QStringLiteral("task_page__task_status_succeed"));
            row.actionHint = translate(QStringLiteral("task_page__action_remove_tooltip"));
        } else if (task.isFinish()) {
            row.kind = TaskRow::Kind::failed;
            row.status = translate(QStringLiteral("task_page__task_status_failed")) + QStringLiteral(" (code: ")
                + (task.errorCode ? QString::number(*task.errorCode) : QStringLiteral("null")) + QLatin1Char(')');
            row.actionHint = translate(QStringLiteral("task_page__action_resume_tooltip"));
        } else if (m_runningProcess && m_runningProcess->taskId == task.id) {
            row.kind = TaskRow::Kind::running;
            row.status = stepText(m_runningProcess->step);
            row.progress = m_runningProcess->progress;
            row.percentText = percentText(m_runningProcess->progress);
            row.actionHint = translate(QStringLiteral("task_page__action_stop_tooltip"));
        } else {
            row.kind = TaskRow::Kind::waiting;
            row.status = translate(QStringLiteral("task_page__task_status_waiting"));
            row.actionHint = translate(QStringLiteral("task_page__action_cancel_tooltip"));
        }
        rows.append(row);
    }
    return rows;
}

QCoro::Task<void> TaskPageState::removePressed(QString id)
{
    // The service pointers are taken before the await, so the call after resuming does not go
    // through this object.
    auto repository = m_taskRepository.get();
    co_await repository->removeTask(id);
}

QCoro::Task<void> TaskPageState::stopPressed(QString id)
{
    auto executor = m_taskExecutor.get();
    auto repository = m_taskRepository.get();
    // Stopping first means the task is no longer running when it is stored as failed; starting
    // again lets the executor go on with the queue.
    executor->stop();
    co_await repository->updateToFailed(id, 330, QStringLiteral("User Cancel"));
    executor->start();
}

QCoro::Task<void> TaskPageState::resumePressed(QString id)
{
    auto executor = m_taskExecutor.get();
    auto repository = m_taskRepository.get();
    // The task is marked for resuming before the executor starts, so the executor can find it when
    // it starts.
    co_await repository->updateToResume(id);
    executor->start();
}

QCoro::Task<void> TaskPageState::cancelPressed(QString id)
{
    // The permission is read once, so the warning and both button captions come from the same
    // answer.
    const bool permission = m_galleryPermission;
    // Each translated part is escaped before it goes into rich text; only the middle part is
    // wrapped in a red, semi-bold span.
    QString question = translate(QStringLiteral("task_page__confirm_cancel_dialog_message_part_1")).toHtmlEscaped()
        + QStringLiteral("<span style=\"color:%1; font-weight:600\">").arg(colors::red().name())
        + translate(QStringLiteral("task_page__confirm_cancel_dialog_message_part_2")).toHtmlEscaped()
        + QStringLiteral("</span>")
        + translate(QStringLiteral("task_page__confirm_cancel_dialog_message_part_3")).toHtmlEscaped();
    auto* content = richLine(question, 26, 300);
    content->setObjectName(QStringLiteral("task_page__confirm_cancel_message"));
    QLabel* warning = nullptr;
    // The extra warning line and the other button captions are used only when the gallery
    // permission is missing.
    if (!permission) {
        warning = richLine(
            translate(QStringLiteral("task_page__confirm_cancel_dialog_message_part_warning")).toHtmlEscaped(), 16,
            400);
        warning->setObjectName(QStringLiteral("task_page__confirm_cancel_warning"));
    }
    const QString yes = permission
        ? translate(QStringLiteral("task_page__confirm_cancel_dialog_yes_button_caption"))
        : translate(QStringLiteral("task_page__confirm_cancel_dialog_warning_yes_button_caption"));
    const QString no = permission
        ? translate(QStringLiteral("task_page__confirm_cancel_dialog_no_button_caption"))
        : translate(QStringLiteral("task_page__confirm_cancel_dialog_warning_no_button_caption"));
    auto* dialog = new PageDialog(m_context, content, warning, yes, no);
    // The services outlive this page, so the removal goes on even if the page closes meanwhile.
    auto executor = m_taskExecutor.get();
    auto repository = m_taskRepository.get();
    const auto answer = co_await dialog->show();
    // Anything but an explicit yes leaves the task alone.
    if (answer != true) {
        co_return;
    }
    // The task may have started while the question was open: stop it before its files go, so no
    // FFmpeg run or upload works on deleted files, then go on with the next one.
    const auto running = executor->getRunningProcess();
    if (running && running->taskId == id) {
        executor->stop();
        co_await repository->removeTask(id);
        executor->start();
    } else {
        co_await repository->removeTask(id);
    }
}

void TaskPageState::onBackKey()
{
    // Pops the page's own route; nothing happens if the page is gone or has no navigator.
    if (m_context) {
        if (auto* navigator = engine::Navigator::of(m_context)) {
            navigator->popRoute(m_context);
        }
    }
}

} // namespace vandrel::screens
