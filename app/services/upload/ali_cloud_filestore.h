#pragma once

#include "app/services/model/sts_setting.h"
#include "app/services/upload/cloud_filestore.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

#include <memory>
#include <optional>

namespace vandrel::services {

class AppConfig;
class AuthHandler;
class ProfileRepository;
class UploadRun;

// Uploads to object storage (OSS) in the China region with temporary credentials that the admin host
// issues for every upload.
class AliCloudFilestore : public CloudFilestore {
public:
    // Throws UnsupportedOperationError outside the China region.
    AliCloudFilestore(std::shared_ptr<AppConfig> config, std::shared_ptr<AuthHandler> auth,
        std::shared_ptr<ProfileRepository> profile);

    Cancel uploadVideo(
        QString organizationId, QString filePath, Success onSuccess, Failure onFailure, Progress onProgress) override;

private:
    QCoro::Task<void> run(std::shared_ptr<UploadRun> upload, QString key, QString filePath);
    QCoro::Task<std::optional<StsSetting>> fetchSts(std::shared_ptr<UploadRun> upload);

    QNetworkAccessManager m_network;
    QString m_clientToken;
    QString m_stsEndpoint;
    std::shared_ptr<AuthHandler> m_auth;
    std::shared_ptr<ProfileRepository> m_profile;
};

} // namespace vandrel::services
