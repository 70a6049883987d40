#pragma once

#include "app/services/media/ffmpeg_location.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace vandrel::services {

// Puts the FFmpeg programs in place, once per instance: an FFmpeg already unpacked in the cache
// folder is used as it is; otherwise the archive beside the executable is copied to its staging
// place and unpacked into the cache folder on a worker thread. The result (true when the programs
// are in place) is fixed for the life of the instance. Every media processor owns one.
class FFmpegSetup : public QObject {
    Q_OBJECT
public:
    // Starts at once.
    explicit FFmpegSetup(FFmpegLocation location = FFmpegLocation::standard(), QObject* parent = nullptr);

    const FFmpegLocation& location() const { return m_location; }
    // Null while the set-up runs.
    std::optional<bool> result() const { return m_result; }
    // The result, once the set-up has finished; resumes from the event loop.
    QCoro::Task<bool> wait();

    // The copy-and-unpack step, run on the worker. Public for the benchmark and the tests.
    static bool installFromArchive(const FFmpegLocation& location, QString* error);

Q_SIGNALS:
    void finished(bool ok);

private:
    void finish(bool ok);

    FFmpegLocation m_location;
    std::optional<bool> m_result;
};

} // namespace vandrel::services
