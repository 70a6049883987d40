#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vandrel::services {

// Replaces one file's whole content atomically (a temporary file beside it, flushed to disk, then
// renamed over it, owner-only) on a worker thread of its own, so the event loop waits neither for
// rendering the content nor for the disk. Contents land in the order they were handed in; one that
// is superseded before the worker reaches it is skipped, and its callers get the result of the
// newer one, which carries their change as well.
class AtomicFileWriter {
public:
    // Renders the file's content on the worker thread: it may only use what it owns.
    using Render = std::function<std::string()>;

    explicit AtomicFileWriter(QString filePath);
    // Completes the write in progress and the last one handed in, so nothing asked for is lost.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // True once the file holds this content or a newer one; false when that write failed.
    QFuture<bool> write(Render render);

private:
    void run();
    bool replaceFile(const std::string& content) const;

    const QString m_filePath;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Render m_pending;
    std::vector<QPromise<bool>> m_waiting;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace vandrel::services
