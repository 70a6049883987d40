/*
 * Uploads video files to Alibaba Cloud OSS, for the China flavour only. uploadVideo checks sign-in
 * and the profile, wraps the callbacks in an UploadRun and starts run. run asks the backend's STS
 * endpoint for temporary credentials and bucket settings, points the shared OssClient at the
 * accelerate endpoint, and puts the file under a new object key. Progress, success and failure are
 * all reported through the UploadRun. Its cancel token is passed to both network calls, and
 * cancellation is checked again once the STS request returns.
 */
#include "app/services/upload/ali_cloud_filestore.h"
#include "platform/cloud/reply_json.h"

#include "app/services/api/admin_client_token.h"
#include "app/services/api/vandrel_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/upload/upload_run.h"
#include "app/services/upload/video_object_key.h"
#include "app/services/utility/unsupported_operation_error.h"
#include "platform/cloud/http_exchange.h"
#include "platform/cloud/oss_client.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QTimer>

namespace vandrel::services {

using platform::cloud::OssClient;
using platform::cloud::OssCredentials;

namespace {

// In milliseconds, passed to OssClient::initialize.
constexpr int kOssConnectTimeoutMs = 10000;

const AppConfig& requireChina(const std::shared_ptr<AppConfig>& config)
{
    // This runs in the first member initialiser, so building the filestore with any other flavour
    // throws before anything else is set up.
    if (config->appCountry() != AppCountry::China) {
        throw UnsupportedOperationError("AliCloudStorage is only used in China flavor");
    }
    return *config;
}

std::optional<QString> textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // A missing member and a member of another kind both give nullopt.
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// Any missing or non-text member means no credentials.
std::optional<StsSetting> stsSettingOf(const Json& answer)
{
    // Each level is checked with contains and its kind before it is indexed, because the answer is
    // read as a const Json.
    if (!answer.is_object() || !answer.contains("sts") || !answer["sts"].is_object()
        || !answer["sts"].contains("Credentials") || !answer["sts"]["Credentials"].is_object()) {
        return std::nullopt;
    }
    const Json& credentials = answer["sts"]["Credentials"];
    const auto region = textOf(answer, "ossBucketRegion");
    const auto bucket = textOf(answer, "ossBucketName");
    const auto endpoint = textOf(answer, "endpoint");
    const auto accelerate = textOf(answer, "accelerateEndpoint");
    const auto token = textOf(credentials, "SecurityToken");
    const auto keyId = textOf(credentials, "AccessKeyId");
    const auto secret = textOf(credentials, "AccessKeySecret");
    const auto expiration = textOf(credentials, "Expiration");
    // All eight fields are required. One missing text means no credentials at all.
    if (!region || !bucket || !endpoint || !accelerate || !token || !keyId || !secret || !expiration) {
        return std::nullopt;
    }
    return StsSetting { *region, *bucket, *endpoint, *accelerate, *token, *keyId, *secret, *expiration };
}

} // namespace

AliCloudFilestore::AliCloudFilestore(
    std::shared_ptr<AppConfig> config, std::shared_ptr<AuthHandler> auth, std::shared_ptr<ProfileRepository> profile)
    : m_clientToken(adminClientToken(requireChina(config)))
    , m_stsEndpoint(getUrl(VandrelApi::admin, *config) + QStringLiteral("/secret/ali/sts/token"))
    , m_auth(std::move(auth))
    , m_profile(std::move(profile))
{
}

CloudFilestore::Cancel AliCloudFilestore::uploadVideo(
    QString organizationId, QString filePath, Success onSuccess, Failure onFailure, Progress onProgress)
{
    // Failure is reported through a zero-delay timer, so onFailure never runs inside uploadVideo.
    // The returned cancel action does nothing.
    if (!m_auth->isSignedIn() || !m_profile->isInitialized() || !m_profile->user()) {
        QTimer::singleShot(0, [onFailure] {
            if (onFailure) {
                onFailure(QStringLiteral("Not Signed In"));
            }
        });
        return [] {};
    }
    auto upload = std::make_shared<UploadRun>(std::move(onSuccess), std::move(onFailure), std::move(onProgress));
    run(upload, newVideoObjectKey(organizationId), std::move(filePath));
    // The cancel action comes from the shared UploadRun, which the running coroutine also holds.
    return UploadRun::cancelAction(upload);
}

// Gives nullopt instead of throwing when there is no user or id token, when the status is outside
// 200 to 299, or when the answer lacks a field. run turns every such nullopt into "Cannot get STS
// Token".
QCoro::Task<std::optional<StsSetting>> AliCloudFilestore::fetchSts(std::shared_ptr<UploadRun> upload)
{
    const auto user = m_profile->user();
    const auto idToken = m_auth->getIdToken();
    if (!user || !idToken) {
        co_return std::nullopt;
    }
    Json data = Json::object();
    data["organization"] = user->organization.toStdString();
    data["role"] = user->role.toStdString();
    data["idToken"] = idToken->toStdString();
    Json body = Json::object();
    // The body has the shape {"token": client token, "data": {organization, role, idToken}}.
    body["token"] = m_clientToken.toStdString();
    body["data"] = std::move(data);

    QNetworkRequest request { QUrl(m_stsEndpoint) };
    request.setRawHeader("content-type", "application/json");
    platform::cloud::HttpOptions options;
    // With the run's cancel token attached, cancelling the upload can also stop this request.
    options.cancel = upload->token();
    const auto response = co_await platform::cloud::sendHttp(
        m_network, request, "POST", QByteArray::fromStdString(body.dump()), options);
    if (response.status < 200 || response.status > 299) {
        co_return std::nullopt;
    }
    co_return stsSettingOf(platform::cloud::parseReply<Json>(response.body));
}

QCoro::Task<void> AliCloudFilestore::run(std::shared_ptr<UploadRun> upload, QString key, QString filePath)
{
    // Callbacks come from the event loop, never inside uploadVideo.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Any exception from the STS request, the file check or the OSS put becomes a failure carrying
    // its message.
    try {
        const auto sts = co_await fetchSts(upload);
        // A cancelled run returns here without calling fail or succeed.
        if (upload->cancelled()) {
            co_return;
        }
        if (!sts) {
            upload->fail(QStringLiteral("Cannot get STS Token"));
            co_return;
        }
        // The file is checked only after the STS request, so a missing file still costs one
        // request.
        if (!QFileInfo(filePath).isFile()) {
            upload->fail(fileNotExistMessage(filePath));
            co_return;
        }
        const OssCredentials credentials { sts->accessKeyId, sts->accessKeySecret, sts->securityToken,
            sts->expiration };
        // The client is shared by the whole process. This call sets it to this run's endpoint,
        // bucket and credentials before the put.
        auto& client = OssClient::shared();
        client.initialize(
            sts->accelerateEndpoint, sts->ossBucketName, [credentials] { return credentials; }, kOssConnectTimeoutMs);
        std::map<QByteArray, QByteArray> headers { { "Content-Type", "video/mp4" } };
        const QUrl address = co_await client.putObject(
            key, filePath, headers, [run = upload.get()](qint64 sent, qint64 total) { run->progress(sent, total); },
            upload->token());
        upload->succeed(address.toString(), std::nullopt);
    } catch (const std::exception& error) {
        upload->fail(QString::fromUtf8(error.what()));
    }
}

} // namespace vandrel::services
