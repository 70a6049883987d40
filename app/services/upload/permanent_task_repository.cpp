/*
 * Keeps the upload queue in memory and in local storage, as a list of JSON strings under one key.
 * initialize loads the list, sweeps unreferenced temporary files and drops tasks whose source
 * files are gone. Each update finds its task by id, changes it, marks its cached text stale and
 * awaits saveAndNotify. That method encodes only the stale tasks, writes the whole list and then
 * notifies listeners. Files that are no longer needed are deleted on a later event-loop turn
 * through TempFileHolds, and m_alive stops continuations after destruction.
 */
#include "app/services/upload/permanent_task_repository.h"

#include "app/services/storage/local_storage.h"
#include "app/services/storage/stored_json_reader.h"
#include "app/services/utility/path_utils.h"
#include "app/services/utility/temp_file_holds.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace vandrel::services {

namespace {

Q_LOGGING_CATEGORY(lcTaskRepository, "vandrel.upload")

bool fileExists(const QString& path)
{
    // An empty path counts as missing.
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

PermanentTaskRepository::PermanentTaskRepository(std::shared_ptr<LocalStorage> storage)
    : m_storage(std::move(storage))
{
}

PermanentTaskRepository::~PermanentTaskRepository()
{
    *m_alive = false;
}

QCoro::Task<bool> PermanentTaskRepository::initialize()
{
    // After one successful load, later calls return true without reading again.
    if (m_initialized) {
        co_return true;
    }
    const auto alive = m_alive;
    std::optional<QStringList> stored;
    // Files of tasks that could not be read are left alone.
    bool readWhole = true;
    try {
        // When the read throws, stored stays empty, so the queue starts empty and the temporary
        // folder is left unswept.
        stored = co_await m_storage->getStringList(QLatin1String(kStorageKey));
    } catch (const std::exception& error) {
        // The next save replaces what could not be read; signing the user out would not bring it back.
        qCWarning(lcTaskRepository) << "the stored upload queue cannot be read:" << error.what();
        readWhole = false;
    }
    // false is returned only when the repository was destroyed during the read.
    if (!*alive) {
        co_return false;
    }
    QList<std::shared_ptr<UploadTask>> loaded;
    m_storedTexts.clear();
    int index = 0;
    for (const auto& element : stored.value_or(QStringList())) {
        const auto json = readStoredJson(element.toUtf8());
        try {
            if (!json) {
                throw DecodeError("not JSON");
            }
            // fromJson may throw DecodeError, which is caught below and skips just this element.
            auto task = std::make_shared<UploadTask>(UploadTask::fromJson(*json));
            // The stored text stands for the task until the task changes; re-encoding it would give
            // the same task back.
            m_storedTexts.push_back({ task, element });
            loaded.append(std::move(task));
        } catch (const DecodeError& error) {
            // One damaged element must not cost the user the rest of the queue.
            qCWarning(lcTaskRepository) << "upload queue element" << index
                                        << "is damaged and was skipped:" << error.what();
            readWhole = false;
        }
        ++index;
    }
    if (readWhole) {
        // The sweep runs only when every element was read, so files of tasks that could not be
        // decoded are never deleted.
        removeUnreferencedTempFiles(loaded);
    }
    // The loop runs backwards so removeAt does not shift the elements still to visit; an empty
    // list gives -1 and the loop is skipped. A dropped task leaves storage at the next save.
    for (auto i = loaded.size() - 1; i >= 0; --i) {
        const auto& task = *loaded.at(i);
        if (!fileExists(task.video) || !fileExists(task.image)) {
            loaded.removeAt(i);
        }
    }
    m_tasks = std::move(loaded);
    m_initialized = true;
    co_return true;
}

QCoro::Task<void> PermanentTaskRepository::addTasks(QList<UploadTask> tasks)
{
    for (auto& task : tasks) {
        // New tasks have no cached text, so the save encodes them.
        m_tasks.append(std::make_shared<UploadTask>(std::move(task)));
    }
    co_await saveAndNotify();
}

std::shared_ptr<UploadTask> PermanentTaskRepository::getFirstUnfinishTask() const
{
    // Returns the first task in queue order that is not finished, or null when every task is
    // finished.
    for (const auto& task : m_tasks) {
        if (!task->isFinish()) {
            return task;
        }
    }
    return nullptr;
}

QCoro::Task<void> PermanentTaskRepository::updateVideoDuration(QString id, double seconds)
{
    const auto task = find(id);
    // An unknown id changes nothing and neither saves nor notifies; every update below does the
    // same.
    if (!task) {
        co_return;
    }
    task->videoDuration = seconds;
    changed(task);
    co_await saveAndNotify();
}

QCoro::Task<void> PermanentTaskRepository::updateVideoTranscoded(QString id, QString path)
{
    const auto task = find(id);
    if (!task) {
        co_return;
    }
    task->videoTranscoded = path;
    changed(task);
    co_await saveAndNotify();
}

QCoro::Task<void> PermanentTaskRepository::updateVideoUploaded(
    QString id, QString address, std::optional<QString> storageUri)
{
    const auto task = find(id);
    if (!task) {
        co_return;
    }
    task->videoUpload = address;
    task->videoUploadGs = storageUri;
    changed(task);
    co_await saveAndNotify();
}

QCoro::Task<void> PermanentTaskRepository::updateToSucceed(QString id, QString workflowId)
{
    const auto task = find(id);
    if (!task) {
        co_return;
    }
    QStringList obsolete;
    // The source video is deleted only when the task asks for it, and the transcoded copy always
    // is.
    if (task->deleteVideo) {
        obsolete << task->video;
    }
    if (task->videoTranscoded) {
        obsolete << *task->videoTranscoded;
    }
    task->succeed = true;
    task->workflowId = workflowId;
    changed(task);
    co_await saveAndNotify();
    // The files are deleted only after the save, which already marks the task succeeded.
    deleteInBackground(obsolete);
}

QCoro::Task<void> PermanentTaskRepository::updateToFailed(QString id, int code, QString message)
{
    const auto task = find(id);
    if (!task) {
        co_return;
    }
    task->failed = true;
    task->errorCode = code;
    task->errorMessage = message;
    changed(task);
    co_await saveAndNotify();
}

QCoro::Task<void> PermanentTaskRepository::updateToResume(QString id)
{
    const auto task = find(id);
    if (!task) {
        co_return;
    }
    if (fileExists(task->video) && fileExists(task->image)) {
        // A transcoded copy that has vanished is forgotten, so the executor transcodes the video
        // again.
        if (task->videoTranscoded && !fileExists(*task->videoTranscoded)) {
            task->videoTranscoded.reset();
        }
        task->failed = false;
        changed(task);
    } else {
        // Nothing to resume from; the files that are left belong to whoever made them.
        m_tasks.removeOne(task);
    }
    co_await saveAndNotify();
}

QCoro::Task<void> PermanentTaskRepository::removeTask(QString id)
{
    const auto alive = m_alive;
    if (const auto task = find(id)) {
        // The image is always deleted with its task.
        QStringList obsolete { task->image };
        if (task->deleteVideo) {
            obsolete << task->video;
        }
        if (task->videoTranscoded) {
            obsolete << *task->videoTranscoded;
        }
        m_tasks.removeOne(task);
        co_await saveAndNotify();
        deleteInBackground(obsolete);
    }
    // The temporary folder is removed whenever the queue is empty afterwards, even when the id was
    // not found.
    if (*alive && m_tasks.isEmpty()) {
        deleteTempFolder();
    }
}

QCoro::Task<void> PermanentTaskRepository::removeAllTask()
{
    QStringList obsolete;
    for (const auto& task : std::as_const(m_tasks)) {
        if (task->videoTranscoded) {
            obsolete << *task->videoTranscoded;
        }
    }
    for (const auto& task : std::as_const(m_tasks)) {
        if (task->deleteVideo) {
            obsolete << task->video;
        }
    }
    for (const auto& task : std::as_const(m_tasks)) {
        obsolete << task->image;
    }
    // Every path is collected before the list is cleared, since the paths come from the tasks
    // themselves.
    m_tasks.clear();
    co_await saveAndNotify();
    deleteInBackground(obsolete);
    deleteTempFolder();
}

QCoro::Task<void> PermanentTaskRepository::dispose()
{
    // Clearing the listeners first means removeAllTask's save notifies no one, and the reset flag
    // makes the next initialize load again.
    m_initialized = false;
    m_listeners.clear();
    const auto alive = m_alive;
    co_await removeAllTask();
    if (!*alive) {
        co_return;
    }
    try {
        // remove may report false or throw; either is only logged.
        if (!co_await m_storage->remove(QLatin1String(kStorageKey))) {
            qCWarning(lcTaskRepository) << "the stored upload queue could not be removed";
        }
    } catch (const std::exception& error) {
        qCWarning(lcTaskRepository) << "the stored upload queue could not be removed:" << error.what();
    }
}

TaskRepository::ListenerId PermanentTaskRepository::addListener(Listener listener)
{
    return m_listeners.add(std::move(listener));
}

void PermanentTaskRepository::removeListener(ListenerId id)
{
    m_listeners.remove(id);
}

std::shared_ptr<UploadTask> PermanentTaskRepository::find(const QString& id) const
{
    for (const auto& task : m_tasks) {
        if (task->id == id) {
            return task;
        }
    }
    return nullptr;
}

void PermanentTaskRepository::changed(const std::shared_ptr<UploadTask>& task)
{
    const auto stored = std::find_if(
        m_storedTexts.begin(), m_storedTexts.end(), [&task](const StoredText& entry) { return entry.isOf(task); });
    if (stored != m_storedTexts.end()) {
        // A null text marks the cached encoding as stale. A task with no entry, such as a newly
        // added one, is encoded anyway.
        stored->text = QString();
    }
}

QCoro::Task<void> PermanentTaskRepository::saveAndNotify()
{
    // Only the tasks that changed since the last save are turned into text again. Tasks keep their
    // order (a change appends or removes them), so each is looked for after the one before it.
    std::vector<StoredText> next;
    next.reserve(static_cast<std::size_t>(m_tasks.size()));
    QStringList elements;
    elements.reserve(m_tasks.size());
    // For example, with tasks A, B and C where B changed, the texts of A and C are reused and B is
    // encoded again.
    auto from = m_storedTexts.begin();
    for (const auto& task : std::as_const(m_tasks)) {
        const auto stored
            = std::find_if(from, m_storedTexts.end(), [&task](const StoredText& entry) { return entry.isOf(task); });
        if (stored != m_storedTexts.end()) {
            from = stored + 1;
        }
        if (stored != m_storedTexts.end() && !stored->text.isNull()) {
            next.push_back(std::move(*stored));
        } else {
            next.push_back({ task, QString::fromStdString(task->toJson().dump()) });
        }
        elements.append(next.back().text);
    }
    // Entries of removed tasks are not carried over, so the cache holds only the current queue.
    m_storedTexts = std::move(next);
    // The executor waits on these operations from its step callbacks: a store failure is reported
    // here and the in-memory change stands, so the queue and the executor stay consistent.
    const auto alive = m_alive;
    try {
        // A false result or an exception is only logged; the in-memory queue keeps the change.
        if (!co_await m_storage->setStringList(QLatin1String(kStorageKey), elements)) {
            qCWarning(lcTaskRepository) << "the upload queue could not be saved";
        }
    } catch (const std::exception& error) {
        qCWarning(lcTaskRepository) << "the upload queue could not be saved:" << error.what();
    }
    // Listeners are notified only if the repository outlived the save.
    if (!*alive) {
        co_return;
    }
    notify();
}

void PermanentTaskRepository::notify()
{
    m_listeners.notify();
}

void PermanentTaskRepository::deleteInBackground(QStringList paths)
{
    // The deletion runs on a later event-loop turn, and a path that is held somewhere is kept.
    QTimer::singleShot(0, [paths = std::move(paths)] {
        for (const auto& path : paths) {
            TempFileHolds::removeFileUnlessHeld(path);
        }
    });
}

void PermanentTaskRepository::deleteTempFolder()
{
    try {
        TempFileHolds::removeFolderExceptHeld(PathUtils::getTempDirectory());
    } catch (const std::exception& error) {
        qCWarning(lcTaskRepository) << "the temporary folder could not be removed:" << error.what();
    }
}

void PermanentTaskRepository::removeUnreferencedTempFiles(const QList<std::shared_ptr<UploadTask>>& stored)
{
    // The holds live until this function returns, which covers the folder sweep, so only
    // unreferenced files are removed.
    std::vector<TempFileHold> referenced;
    const auto keep = [&referenced](const QString& path) {
        // Empty paths are skipped, so no hold is taken on an empty path.
        if (!path.isEmpty()) {
            referenced.push_back(TempFileHolds::hold(path));
        }
    };
    for (const auto& task : stored) {
        keep(task->video);
        keep(task->image);
        // A succeeded task's copy was due for deletion at its success; a kill may have come first.
        if (task->videoTranscoded && !task->succeed) {
            keep(*task->videoTranscoded);
        }
    }
    try {
        TempFileHolds::removeFolderExceptHeld(PathUtils::getTempDirectory());
    } catch (const std::exception& error) {
        qCWarning(lcTaskRepository) << "the temporary folder could not be cleaned:" << error.what();
    }
}

} // namespace vandrel::services
