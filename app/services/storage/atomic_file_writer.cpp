/*
 * Runs all writes of one file on a dedicated thread started by the constructor. write() stores its
 * render function as the single pending item, replacing any not yet taken, and adds its promise to
 * the waiting list. The worker takes the pending render together with every waiting promise,
 * renders, replaces the file through QSaveFile, and resolves all those promises with that one
 * result. The destructor sets the stop flag and joins the thread. The worker leaves only when
 * nothing is pending, so the last write handed in is still done.
 */
#include "app/services/storage/atomic_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace vandrel::services {

namespace {

Q_LOGGING_CATEGORY(lcFileWriter, "vandrel.storage")

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

AtomicFileWriter::AtomicFileWriter(QString filePath)
    : m_filePath(std::move(filePath))
    , m_worker([this] { run(); })
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

QFuture<bool> AtomicFileWriter::write(Render render)
{
    QPromise<bool> promise;
    promise.start();
    auto future = promise.future();
    {
        const std::lock_guard lock(m_mutex);
        // Writes A, B and C arriving before the worker wakes leave only C pending with three
        // promises waiting; all three get C's result.
        m_pending = std::move(render);
        m_waiting.push_back(std::move(promise));
    }
    m_wake.notify_one();
    return future;
}

void AtomicFileWriter::run()
{
    for (;;) {
        Render render;
        std::vector<QPromise<bool>> waiting;
        {
            std::unique_lock lock(m_mutex);
            // The predicate also covers spurious wakeups and a notify sent before the worker
            // started waiting.
            m_wake.wait(lock, [this] { return m_pending || m_stopping; });
            // Stopping with a render still pending writes it first; the loop ends only once the
            // queue is empty.
            if (!m_pending) {
                return;
            }
            render = std::move(m_pending);
            // A moved-from std::function has an unspecified state, so it is cleared explicitly to
            // make the wait predicate false.
            m_pending = nullptr;
            waiting.swap(m_waiting);
        }
        bool written = false;
        // A render that throws a std::exception leaves the file untouched, and its promises
        // receive false instead of ending the thread.
        try {
            written = replaceFile(render());
        } catch (const std::exception& error) {
            qCWarning(lcFileWriter) << "cannot render the content of" << m_filePath << error.what();
        }
        for (auto& promise : waiting) {
            promise.addResult(written);
            promise.finish();
        }
    }
}

bool AtomicFileWriter::replaceFile(const std::string& content) const
{
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) {
        qCWarning(lcFileWriter) << "cannot create the folder of" << m_filePath;
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcFileWriter) << "cannot write" << m_filePath << file.errorString();
        return false;
    }
    // Set on the temporary file before any byte is written, so the content is never readable by others.
    if (!file.setPermissions(kOwnerOnly)) {
        qCWarning(lcFileWriter) << "cannot restrict the permissions of" << m_filePath;
        // Discards the temporary file, so the existing target stays as it was.
        file.cancelWriting();
        return false;
    }
    if (file.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size())) {
        qCWarning(lcFileWriter) << "cannot write" << m_filePath << file.errorString();
        file.cancelWriting();
        return false;
    }
    // commit() renames the temporary over the target; on failure the old file is kept.
    if (!file.commit()) {
        qCWarning(lcFileWriter) << "cannot write" << m_filePath << file.errorString();
        return false;
    }
    return true;
}

} // namespace vandrel::services
