/*
 * Gets the FFmpeg programs into place and records whether that worked. The constructor settles at
 * once when they are already installed or the archive is absent. Otherwise a worker thread runs
 * installFromArchive on its own copy of the location and hands back success and a message through
 * a shared pair; finish() then stores the result on the setup's thread. wait() returns that
 * result, waiting for finished while it is unset.
 */
#include "app/services/media/ffmpeg_setup.h"

#include "app/services/media/zip_extractor.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThread>

#include <memory>
#include <mutex>
#include <unistd.h>

namespace vandrel::services {

namespace {

Q_LOGGING_CATEGORY(lcFFmpegSetup, "vandrel.media")

// Several processors may set up at the same moment; within the process they take turns, and the
// ones that come later find the programs in place.
std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The staging folder must be ours alone, or another account could swap the archive between the
// copy and the unpack.
bool preparePrivateFolder(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    const QFileInfo info(folder);
    // mkpath also succeeds for a folder that already exists, so the folder is checked: not a link,
    // a real folder, owned by the running user; then it is restricted to that user alone.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()) {
        *error = QStringLiteral("%1 is not a folder of this user").arg(folder);
        return false;
    }
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = QStringLiteral("cannot restrict %1").arg(folder);
        return false;
    }
    return true;
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    // Replaces an older copy only once the new one is complete.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
        return false;
    }
    QByteArray buffer;
    // Copied a mebibyte at a time until the first empty read; a short write abandons the temporary
    // file, so whatever was already at the target stays.
    while (!(buffer = source.read(1 << 20)).isEmpty()) {
        if (target.write(buffer) != buffer.size()) {
            target.cancelWriting();
            *error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
            return false;
        }
    }
    if (!target.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
        return false;
    }
    return true;
}

} // namespace

FFmpegSetup::FFmpegSetup(FFmpegLocation location, QObject* parent)
    : QObject(parent)
    , m_location(std::move(location))
{
    if (m_location.isInstalled()) {
        m_result = true;
        return;
    }
    if (!QFileInfo::exists(m_location.archivePath)) {
        qCWarning(lcFFmpegSetup) << "no FFmpeg installed and no archive at" << m_location.archivePath;
        m_result = false;
        return;
    }
    // Shared so the pair lives until both the worker that writes it and the handler that reads it
    // after the thread finishes are done; the location is captured by value so the worker never
    // reads this object.
    auto outcome = std::make_shared<std::pair<bool, QString>>(false, QString());
    auto* worker = QThread::create(
        [location = m_location, outcome] { outcome->first = installFromArchive(location, &outcome->second); });
    // The worker is not a child: it must outlive this object if the object goes first.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Bound to this object: if the setup goes first, the handler never runs, and the worker is
    // still deleted through its own connection.
    connect(worker, &QThread::finished, this, [this, outcome] {
        if (!outcome->first) {
            qCWarning(lcFFmpegSetup) << "FFmpeg set-up failed:" << outcome->second;
        }
        finish(outcome->first);
    });
    worker->start();
}

QCoro::Task<bool> FFmpegSetup::wait()
{
    // Already settled: resumes at once with the stored result.
    if (!m_result) {
        co_await qCoro(this, &FFmpegSetup::finished);
    }
    co_return m_result.value_or(false);
}

void FFmpegSetup::finish(bool ok)
{
    // Stored before the signal, because waiters resume on it and then read m_result.
    m_result = ok;
    Q_EMIT finished(ok);
}

bool FFmpegSetup::installFromArchive(const FFmpegLocation& location, QString* error)
{
    QString ignored;
    // A null error pointer is allowed; messages then go to a local.
    if (error == nullptr) {
        error = &ignored;
    }
    const std::lock_guard lock(installMutex());
    // Checked again under the lock, because another setup that held it may have just finished the
    // install.
    if (location.isInstalled()) {
        return true;
    }
    if (!preparePrivateFolder(QFileInfo(location.stagingPath).absolutePath(), error)) {
        return false;
    }
    if (!copyFile(location.archivePath, location.stagingPath, error)) {
        return false;
    }
    if (!QFileInfo::exists(location.stagingPath)) {
        *error = QStringLiteral("the staging copy %1 is missing").arg(location.stagingPath);
        return false;
    }
    if (!QDir().mkpath(location.installFolder)) {
        *error = QStringLiteral("cannot create %1").arg(location.installFolder);
        return false;
    }
    return ZipExtractor::extractAll(location.stagingPath, location.installFolder, error);
}

} // namespace vandrel::services
