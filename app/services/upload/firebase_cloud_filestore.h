#pragma once

#include "app/services/upload/cloud_filestore.h"

#include <QCoroTask>

#include <memory>

namespace vandrel::platform::cloud {
class FirebaseApp;
} // namespace vandrel::platform::cloud

namespace vandrel::services {

class UploadRun;

// Uploads to the cloud platform's storage (Global region) as the signed-in user.
class FirebaseCloudFilestore : public CloudFilestore {
public:
    explicit FirebaseCloudFilestore(std::shared_ptr<platform::cloud::FirebaseApp> app = {});

    Cancel uploadVideo(
        QString organizationId, QString filePath, Success onSuccess, Failure onFailure, Progress onProgress) override;

private:
    QCoro::Task<void> run(std::shared_ptr<UploadRun> upload, QString key, QString filePath);

    std::shared_ptr<platform::cloud::FirebaseApp> m_app;
};

} // namespace vandrel::services
