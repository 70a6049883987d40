#include "app/services/upload/firebase_cloud_filestore.h"

#include "app/services/upload/upload_run.h"
#include "app/services/upload/video_object_key.h"
#include "platform/cloud/firebase_app.h"
#include "platform/cloud/firebase_storage.h"

#include <QCoroTimer>
#include <QFileInfo>

namespace vandrel::services {

using platform::cloud::FirebaseApp;

// A null app falls back to the platform's default app.
FirebaseCloudFilestore::FirebaseCloudFilestore(std::shared_ptr<FirebaseApp> app)
    : m_app(app ? std::move(app) : FirebaseApp::defaultApp())
{
}

CloudFilestore::Cancel FirebaseCloudFilestore::uploadVideo(
    QString organizationId, QString filePath, Success onSuccess, Failure onFailure, Progress onProgress)
{
    auto upload = std::make_shared<UploadRun>(std::move(onSuccess), std::move(onFailure), std::move(onProgress));
    // The returned Task is discarded. The coroutine goes on by itself, and its zero sleep keeps
    // every callback out of this call.
    run(upload, newVideoObjectKey(organizationId), std::move(filePath));
    return UploadRun::cancelAction(upload);
}

QCoro::Task<void> FirebaseCloudFilestore::run(std::shared_ptr<UploadRun> upload, QString key, QString filePath)
{
    // Callbacks come from the event loop, never inside uploadVideo.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!QFileInfo(filePath).isFile()) {
        upload->fail(fileNotExistMessage(filePath));
        co_return;
    }
    // A local copy keeps the app alive for the whole coroutine, across its suspensions.
    auto app = m_app;
    auto& storage = app->storage();
    const auto reference = storage.ref(key);
    try {
        co_await storage.putFile(
            reference, filePath, QStringLiteral("video/mp4"),
            [run = upload.get()](qint64 sent, qint64 total) { run->progress(sent, total); }, upload->token());
        // A cancel that lands while the put finishes ends the run quietly, with no address fetched
        // and no success reported.
        if (upload->cancelled()) {
            co_return;
        }
        const QString address = co_await storage.getDownloadURL(reference);
        upload->succeed(address, QStringLiteral("gs://%1/%2").arg(reference.bucket, reference.fullPath));
    } catch (const std::exception& error) {
        upload->fail(QString::fromUtf8(error.what()));
    }
}

} // namespace vandrel::services
