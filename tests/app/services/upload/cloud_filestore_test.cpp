// Both cloud file stores against localcloud's storage protocols.
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/upload/ali_cloud_filestore.h"
#include "app/services/upload/firebase_cloud_filestore.h"
#include "app/services/utility/unsupported_operation_error.h"
#include "platform/cloud/firebase_app.h"
#include "platform/cloud/firebase_auth.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/localcloud_process.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using services::CloudFilestore;
using test_support::LocalcloudProcess;
using Json = LocalcloudProcess::Json;

namespace {

// The organisation passed to every upload; every stored key must start with it.
const QString kOrganization = QStringLiteral("org-localcloud");
// Key layout: the organisation, videos/, a UUID in version-4 form (third group starting with 4,
// fourth with 8, 9, a or b), then .mp4.
const QRegularExpression kKeyPattern(QStringLiteral(
    "^org-localcloud/videos/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.mp4$"));

// What one upload reported.
struct Outcome {
    std::vector<double> progress;
    // The download address and, where the store gives one, a storage URI.
    std::optional<std::pair<QString, std::optional<QString>>> success;
    std::optional<QString> failure;
    // Counts success and failure calls together, so a test can require exactly one ending.
    int endings = 0;

    bool ended() const { return endings > 0; }
};

// The callbacks hold outcome by reference, so it must outlive the upload. The returned action
// cancels the upload.
CloudFilestore::Cancel start(CloudFilestore& store, const QString& path, Outcome& outcome)
{
    return store.uploadVideo(
        kOrganization, path,
        [&outcome](QString address, std::optional<QString> uri) {
            outcome.success.emplace(address, uri);
            ++outcome.endings;
        },
        [&outcome](QString message) {
            outcome.failure = message;
            ++outcome.endings;
        },
        [&outcome](double fraction) { outcome.progress.push_back(fraction); });
}

// Progress must be present, stay within 0 to 1, never decrease, and end at exactly 1.
void expectProgressUpToOne(const Outcome& outcome)
{
    ASSERT_FALSE(outcome.progress.empty());
    for (size_t i = 0; i < outcome.progress.size(); ++i) {
        EXPECT_GE(outcome.progress[i], 0.0);
        EXPECT_LE(outcome.progress[i], 1.0);
        if (i > 0) {
            EXPECT_GE(outcome.progress[i], outcome.progress[i - 1]);
        }
    }
    EXPECT_DOUBLE_EQ(outcome.progress.back(), 1.0);
}

class FilestoreSuite : public testing::Test {
protected:
    // One localcloud process serves the whole suite; SetUp resets its state before each test.
    static void SetUpTestSuite() { s_cloud = new LocalcloudProcess(); }
    static void TearDownTestSuite()
    {
        delete s_cloud;
        s_cloud = nullptr;
    }
    void SetUp() override
    {
        s_cloud->reset();
        m_video = m_dir.filePath(QStringLiteral("clip one.mp4"));
        QFile file(m_video);
        file.open(QIODevice::WriteOnly);
        // 2 MiB plus 5 bytes, filled with i*7 cut to a char, so the content varies by position and
        // a stored copy that is cut short or shifted differs from m_bytes.
        m_bytes = QByteArray(2 * 1024 * 1024 + 5, '\0');
        for (qsizetype i = 0; i < m_bytes.size(); ++i) {
            m_bytes[i] = char(i * 7);
        }
        file.write(m_bytes);
    }

    static LocalcloudProcess& cloud() { return *s_cloud; }

    // The stored object under the key, from localcloud's state.
    static std::optional<Json> storedObject(const QString& key)
    {
        const auto state = cloud().state();
        // Searches localcloud's object list by name; returns nullopt when no object has the key.
        for (const auto& object : state["objects"]) {
            if (QString::fromStdString(object["name"].get<std::string>()) == key) {
                return object;
            }
        }
        return std::nullopt;
    }

    static QByteArray storedBytes(const Json& object)
    {
        QFile file(QString::fromStdString(object["file"].get<std::string>()));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // A stall on a path prefix, so that a cancel lands while the request is under way.
    static void stall(const char* pathPrefix)
    {
        // localcloud holds each request whose path starts with the prefix for up to 20000 ms, or
        // until clearFaults lifts the stall.
        cloud().scriptFault(Json { { "path", pathPrefix }, { "match", "prefix" }, { "stallMs", 20000 } });
    }

    // One exchange with localcloud on this event loop. A reply that the server sent before it
    // reaches the client first, so once this one is in, an earlier one has been delivered too.
    static void roundTrip()
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(cloud().baseUrl() + "/"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000));
    }

    // After a cancel and the stall's release: the server has answered the stalled request, and a
    // reply the cancel failed to stop would have reached the client.
    static void waitForTheStalledAnswer(const QString& pathPrefix)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto requests = cloud().receivedRequests(pathPrefix);
                // A recorded request with a status means the server has answered it.
                return !requests.empty() && requests.back().contains("status");
            },
            30000));
        roundTrip();
    }

    static LocalcloudProcess* s_cloud;
    QTemporaryDir m_dir;
    QString m_video;
    QByteArray m_bytes;
};

LocalcloudProcess* FilestoreSuite::s_cloud = nullptr;

class FirebaseCloudFilestoreTest : public FilestoreSuite {
protected:
    void SetUp() override
    {
        FilestoreSuite::SetUp();
        platform::cloud::FirebaseOptions options;
        options.apiKey = QStringLiteral("test-api-key");
        options.storageBucket = QStringLiteral("demo-vandrel.appspot.com");
        // The emulator host points the Firebase app at localcloud's port.
        options.emulatorHost = QStringLiteral("127.0.0.1:%1").arg(cloud().port());
        m_app = std::make_shared<platform::cloud::FirebaseApp>(options);
        // Signs in as localcloud's editor before the store is built.
        awaitTask(m_app->auth().signInWithEmailAndPassword(cloud().editor().email, cloud().editor().password),
            "signInWithEmailAndPassword");
        m_store = std::make_shared<services::FirebaseCloudFilestore>(m_app);
    }

    std::shared_ptr<platform::cloud::FirebaseApp> m_app;
    std::shared_ptr<services::FirebaseCloudFilestore> m_store;
};

TEST_F(FirebaseCloudFilestoreTest, UploadReportsProgressThenAddressAndStorageUri)
{
    Outcome outcome;
    start(*m_store, m_video, outcome);
    // Callbacks must come later from the event loop, never from inside uploadVideo.
    EXPECT_FALSE(outcome.ended()) << "a callback came inside uploadVideo";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.ended(); }, 30000));
    ASSERT_TRUE(outcome.success) << outcome.failure.value_or(QString()).toStdString();
    EXPECT_EQ(outcome.endings, 1);
    expectProgressUpToOne(outcome);

    const auto& [address, uri] = *outcome.success;
    ASSERT_TRUE(uri);
    EXPECT_TRUE(uri->startsWith(QStringLiteral("gs://demo-vandrel.appspot.com/")));
    // The part after the bucket is the object key.
    const QString key = uri->mid(QStringLiteral("gs://demo-vandrel.appspot.com/").size());
    EXPECT_TRUE(kKeyPattern.match(key).hasMatch()) << key.toStdString();
    EXPECT_TRUE(uri->endsWith(key));
    const auto object = storedObject(key);
    ASSERT_TRUE(object);
    EXPECT_EQ((*object)["contentType"], "video/mp4");
    EXPECT_EQ(storedBytes(*object), m_bytes);

    // The download address works without the user's token.
    QNetworkAccessManager network;
    // A plain GET that carries no sign-in.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
    awaitTask(qCoro(reply.get()).waitForFinished(), "the reply");
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), m_bytes);
}

TEST_F(FirebaseCloudFilestoreTest, TwoUploadsOfOneFileGetTheirOwnKeys)
{
    Outcome first;
    Outcome second;
    start(*m_store, m_video, first);
    start(*m_store, m_video, second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.ended() && second.ended(); }, 30000));
    ASSERT_TRUE(first.success && second.success);
    // Each upload gets its own storage URI, even for the same file.
    EXPECT_NE(first.success->second, second.success->second);
}

TEST_F(FirebaseCloudFilestoreTest, MissingFileAndCancelledUpload)
{
    QFile::remove(m_video);
    Outcome missing;
    start(*m_store, m_video, missing);
    EXPECT_FALSE(missing.ended());
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.ended(); }, 10000));
    ASSERT_TRUE(missing.failure);
    // The failure names the missing path as well as the reason.
    EXPECT_TRUE(missing.failure->contains(QStringLiteral("File not exist")));
    EXPECT_TRUE(missing.failure->contains(m_video));

    QFile file(m_video);
    file.open(QIODevice::WriteOnly);
    file.write(m_bytes);
    file.close();
    // Storage requests are stalled, so the cancel is issued while one is held by the server.
    stall("/v0/b/");
    Outcome cancelled;
    auto cancel = start(*m_store, m_video, cancelled);
    // Cancelled while the upload is at the storage, not before it was sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud().receivedRequests(QStringLiteral("/v0/b/")).empty(); }, 10000));
    cancel();
    cloud().clearFaults();
    // Once the stalled request has been answered and one more exchange has passed, any reply the
    // cancel did not stop would already have called back.
    waitForTheStalledAnswer(QStringLiteral("/v0/b/"));
    EXPECT_FALSE(cancelled.ended());
}

class AliCloudFilestoreTest : public FilestoreSuite {
protected:
    // A fixed profile: an editor in kOrganization while initialized is true. Clearing initialized
    // makes user() empty, which the "no profile" case relies on.
    class Profile : public services::ProfileRepository {
    public:
        QCoro::Task<bool> initialize() override { co_return true; }
        QCoro::Task<void> dispose() override { co_return; }
        bool isInitialized() const override { return initialized; }
        std::optional<services::VandrelUser> user() const override
        {
            services::VandrelUser user;
            user.id = QStringLiteral("user-editor");
            user.organization = kOrganization;
            user.role = QStringLiteral("editor");
            return initialized ? std::optional(user) : std::nullopt;
        }
        bool isHighLoadUploadEnable() const override { return false; }
        bool isSaveGalleryEnable() const override { return true; }
        bool isNewVideoEditorEnable() const override { return true; }
        QCoro::Task<bool> setHighLoadUploadEnable(bool) override { co_return true; }
        QCoro::Task<bool> setNewVideoEditorEnable(bool) override { co_return true; }
        bool initialized = true;
    };

    void SetUp() override
    {
        FilestoreSuite::SetUp();
        m_config = std::make_shared<services::AppConfig>(QStringLiteral("ChinaDev"));
        // The China flavour configuration comes from localcloud, so the credential endpoint and
        // object storage are localcloud's.
        m_config->setConfiguration(
            services::FlavorConfiguration::load(cloud().flavorConfigPath(QStringLiteral("ChinaDev"))));
        m_auth = std::make_shared<test_support::FakeAuthHandler>();
        m_auth->signedIn = true;
        // The fake auth handler reports signed in, with a token that localcloud issued for the
        // editor.
        m_auth->token = cloud().issueToken(cloud().editor().email, QStringLiteral("authing"));
        m_profile = std::make_shared<Profile>();
        m_store = std::make_shared<services::AliCloudFilestore>(m_config, m_auth, m_profile);
    }

    // Waits for the upload, then for one more exchange on the loop, so that a late second callback
    // would be seen.
    static void settle(Outcome& outcome)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.ended(); }, 30000));
        roundTrip();
    }

    std::shared_ptr<services::AppConfig> m_config;
    std::shared_ptr<test_support::FakeAuthHandler> m_auth;
    std::shared_ptr<Profile> m_profile;
    std::shared_ptr<services::AliCloudFilestore> m_store;
};

TEST_F(AliCloudFilestoreTest, UploadWithFreshCredentialsReportsTheFinalAddress)
{
    Outcome outcome;
    start(*m_store, m_video, outcome);
    EXPECT_FALSE(outcome.ended());
    settle(outcome);
    ASSERT_TRUE(outcome.success) << outcome.failure.value_or(QString()).toStdString();
    EXPECT_EQ(outcome.endings, 1);
    expectProgressUpToOne(outcome);
    const auto& [address, uri] = *outcome.success;
    // This store gives an address but no storage URI.
    EXPECT_FALSE(uri);
    const QString prefix = cloud().baseUrl() + QStringLiteral("/oss/vandrel-localcloud/");
    ASSERT_TRUE(address.startsWith(prefix)) << address.toStdString();
    const QString key = address.mid(prefix.size());
    EXPECT_TRUE(kKeyPattern.match(key).hasMatch()) << key.toStdString();
    const auto object = storedObject(key);
    ASSERT_TRUE(object);
    EXPECT_EQ(storedBytes(*object), m_bytes);

    // Credentials are fetched for every upload, with the user's organisation, role and token.
    Outcome again;
    start(*m_store, m_video, again);
    settle(again);
    // Two uploads, two credential requests: credentials are not reused between uploads.
    const auto requests = cloud().receivedRequests(QStringLiteral("/admin/secret/ali/sts/token"));
    ASSERT_EQ(requests.size(), 2u);
    // The first request's body carries the organisation, the role and the signed-in user's token.
    const auto body = Json::parse(requests[0]["body"].get<std::string>());
    EXPECT_EQ(body["data"]["organization"], kOrganization.toStdString());
    EXPECT_EQ(body["data"]["role"], "editor");
    EXPECT_EQ(body["data"]["idToken"], m_auth->token.toStdString());
    // The second upload lands at a different address.
    EXPECT_NE(again.success->first, outcome.success->first);
}

TEST_F(AliCloudFilestoreTest, FailuresCarryTheirMessages)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString expected;
    };
    const std::vector<Case> cases = {
        { "signed out", [this] { m_auth->signedIn = false; }, QStringLiteral("Not Signed In") },
        { "no profile", [this] { m_profile->initialized = false; }, QStringLiteral("Not Signed In") },
        { "credentials refused",
            [] {
                cloud().scriptFault(Json { { "path", "/admin/secret/ali/sts/token" }, { "status", 500 } });
            },
            QStringLiteral("Cannot get STS Token") },
        { "credentials incomplete",
            [] {
                cloud().scriptFault(Json { { "path", "/admin/secret/ali/sts/token" }, { "status", 200 },
                    { "body", Json { { "ossBucketName", "vandrel-localcloud" } } } });
            },
            QStringLiteral("Cannot get STS Token") },
        { "file deleted", [this] { QFile::remove(m_video); }, QStringLiteral("File not exist") },
        { "endpoint that is not a plain host",
            [] {
                // An endpoint with a scheme and a path instead of a bare host must be refused
                // before any upload starts.
                cloud().patchSeed(Json { { "oss", { { "accelerateEndpoint", "http://evil.example/collect" } } } });
            },
            QStringLiteral("OSS endpoint refused") },
        { "bucket that is not a bucket name",
            [] {
                cloud().patchSeed(Json { { "oss", { { "bucketName", "../other" } } } });
            },
            QStringLiteral("OSS bucket refused") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Running SetUp again for each case rebuilds the auth handler, profile, store and video
        // file that earlier arrangements changed, and resets localcloud.
        SetUp();
        c.arrange();
        Outcome outcome;
        // The signed-out answer ignores the cancel action; every other one comes as usual.
        auto cancel = start(*m_store, m_video, outcome);
        // Only the signed-out cases are cancelled at once; their failure must still arrive,
        // exactly once.
        if (c.expected == QStringLiteral("Not Signed In")) {
            cancel();
        }
        EXPECT_FALSE(outcome.ended());
        settle(outcome);
        ASSERT_TRUE(outcome.failure);
        EXPECT_TRUE(outcome.failure->contains(c.expected)) << outcome.failure->toStdString();
        EXPECT_EQ(outcome.endings, 1);
        // In every failure case, no request reaches the object storage.
        EXPECT_TRUE(cloud().receivedRequests(QStringLiteral("/oss")).empty());
        // Clears scripted faults and seed patches before the next case.
        cloud().reset();
    }
}

TEST_F(AliCloudFilestoreTest, CancelWhileFetchingCredentialsOrUploadingCallsNothing)
{
    // First the credential request is stalled, then the object upload.
    for (const char* stalled : { "/admin/secret/ali/sts/token", "/oss/" }) {
        SCOPED_TRACE(stalled);
        stall(stalled);
        Outcome outcome;
        auto cancel = start(*m_store, m_video, outcome);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !cloud().receivedRequests(QString::fromLatin1(stalled)).empty(); }, 10000));
        cancel();
        cloud().clearFaults();
        waitForTheStalledAnswer(QString::fromLatin1(stalled));
        EXPECT_FALSE(outcome.ended());
        // Progress may have been reported only when the cancel came during the object upload.
        EXPECT_TRUE(outcome.progress.empty() || QString::fromLatin1(stalled) == QStringLiteral("/oss/"));
        cloud().reset();
    }
}

TEST(AliCloudFilestoreRegion, OnlyForChina)
{
    try {
        // Only the flavour name is set: no configuration is loaded and no profile is given.
        // Construction must still throw, with this exact message.
        services::AliCloudFilestore store(std::make_shared<services::AppConfig>(QStringLiteral("GlobalDev")),
            std::make_shared<test_support::FakeAuthHandler>(), nullptr);
        FAIL() << "constructed outside China";
    } catch (const services::UnsupportedOperationError& error) {
        EXPECT_STREQ(error.what(), "AliCloudStorage is only used in China flavor");
    }
}

} // namespace
