// The OSS V1 signature against the official SDK's signing code, and uploads to a peer that checks
// signatures with that same code.
#include "platform/cloud/oss_client.h"
#include "platform/cloud/oss_signer.h"
#include "tests/support/await_task.h"
#include "tests/support/peers/node_peer.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::platform::cloud;
using vandrel::identity_tests::NodePeer;
using vandrel::platform::CancelToken;
using vandrel::test_support::awaitTask;

namespace {

// One signing input with its secret; the name labels the SCOPED_TRACE, so a mismatch names the
// case that broke.
struct SignCase {
    const char* name;
    OssSignedRequest request;
    QByteArray secret;
};

// The cases vary what the canonical string to sign must handle the same way as the reference:
// blanks and non-ASCII letters in the key, a missing token or content type, Content-MD5 with
// mixed-case and padded x-oss headers, and a verb in lower case.
std::vector<SignCase> signCases()
{
    // Most cases share these two values; the token holds '+', '/' and '=' so that any escaping of
    // header values would show up as a mismatch.
    const QByteArray date = "Mon, 14 Dec 2026 10:00:00 GMT";
    const QByteArray token = "CAIS+sts/token==with+plus/and=equals";
    return {
        { "plain key with token",
            { "PUT", { { "Content-Type", "video/mp4" }, { "x-oss-date", date }, { "x-oss-security-token", token } },
                "vandrel-bucket", "org-1/videos/0f8e.mp4" },
            "secret-1" },
        { "blanks in the key",
            { "PUT", { { "Content-Type", "video/mp4" }, { "x-oss-date", date }, { "x-oss-security-token", token } },
                "vandrel-bucket", "org 1/videos/my video (1).mp4" },
            "secret-1" },
        { "non-ASCII letters in the key",
            { "PUT", { { "Content-Type", "video/mp4" }, { "x-oss-date", date }, { "x-oss-security-token", token } },
                "vandrel-bucket", QStringLiteral("组织/videos/Café déjà vu – 视频.mp4") },
            "secret-1" },
        { "no security token, other content type",
            { "PUT", { { "Content-Type", "text/plain; charset=utf-8" }, { "x-oss-date", date } }, "b-2", "a/b.txt" },
            "another secret" },
        { "no content type",
            { "PUT", { { "x-oss-date", "Tue, 01 Jan 2030 00:00:00 GMT" }, { "x-oss-security-token", token } }, "b-2",
                "k" },
            "s" },
        { "MD5, mixed-case and padded x-oss headers",
            { "PUT",
                { { "Content-MD5", "1B2M2Y8AsgTpgAmY7PhCfg==" }, { "Content-Type", "video/mp4" },
                    { "x-oss-date", "Sat, 29 Feb 2028 23:59:59 GMT" }, { "X-OSS-Meta-Title", "  spaced value  " },
                    { "x-oss-forbid-overwrite", "false" }, { "x-oss-security-token", token } },
                "vandrel-bucket", "deep/nested/path/file.mp4" },
            QByteArray("s3cr3t/with+symbols=") },
        { "GET verb in lower case", { "get", { { "x-oss-date", date } }, "vandrel-bucket", "x.mp4" }, "secret-1" },
    };
}

// Serialises every case to one JSON array, pipes it to a node script on stdin and reads back a
// JSON array of answers. Answers are matched to cases by position, so the script must answer in
// input order, one object per case.
TEST(OssSigner, MatchesTheOfficialSdk)
{
    const auto cases = signCases();
    QJsonArray input;
    for (const auto& c : cases) {
        QJsonObject headers;
        for (const auto& [name, value] : c.request.headers) {
            headers.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        }
        input.append(QJsonObject { { "verb", QString::fromUtf8(c.request.verb) }, { "headers", headers },
            { "bucket", c.request.bucket }, { "object", c.request.objectKey },
            { "secret", QString::fromUtf8(c.secret) } });
    }
    QProcess node;
    // The script is found under NodePeer::peersDir(), and "node" is looked up as a program name,
    // so it must be on the PATH.
    node.start(QStringLiteral("node"), { QDir(NodePeer::peersDir()).filePath(QStringLiteral("oss_sign.js")) });
    ASSERT_TRUE(node.waitForStarted());
    node.write(QJsonDocument(input).toJson());
    // Ends the script's stdin, so a script that reads all its input before answering can finish
    // within the 30 s bound below.
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(30000));
    // Output that is not a JSON array parses to an empty array, so the size check then fails and
    // prints the script's stderr.
    const auto answers = QJsonDocument::fromJson(node.readAllStandardOutput()).array();
    ASSERT_EQ(answers.size(), qsizetype(cases.size())) << node.readAllStandardError().toStdString();

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto answer = answers[qsizetype(i)].toObject();
        // The string to sign is compared before the signature, and the signature is computed from
        // our own string, so a wrong canonical form and a wrong HMAC step fail on different
        // expectations.
        const QByteArray ours = ossStringToSign(cases[i].request);
        EXPECT_EQ(ours.toStdString(), answer.value("stringToSign").toString().toStdString());
        EXPECT_EQ(
            ossSignature(cases[i].secret, ours).toStdString(), answer.value("signature").toString().toStdString());
    }
}

TEST(OssClientEndpoint, OnlyPlainHostsAndBucketsAreAccepted)
{
    struct Case {
        QString endpoint;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        { QStringLiteral("oss-accelerate.aliyuncs.com"), QStringLiteral("https://oss-accelerate.aliyuncs.com") },
        { QStringLiteral("https://oss-cn-shanghai.aliyuncs.com"),
            QStringLiteral("https://oss-cn-shanghai.aliyuncs.com") },
        { QStringLiteral("https://oss-cn-shanghai.aliyuncs.com/"),
            QStringLiteral("https://oss-cn-shanghai.aliyuncs.com") },
        { QStringLiteral("127.0.0.1:9000"), QStringLiteral("http://127.0.0.1:9000") },
        { QStringLiteral("http://127.0.0.1:9000"), QStringLiteral("http://127.0.0.1:9000") },
        { QStringLiteral("http://127.0.0.1:9000/oss/"), QStringLiteral("http://127.0.0.1:9000/oss") },
        { QStringLiteral("http://127.0.0.1:9000/../x"), std::nullopt },
        { QStringLiteral("https://oss-cn-shanghai.aliyuncs.com/prefix"), std::nullopt },
        { QStringLiteral("http://oss-cn-shanghai.aliyuncs.com"), std::nullopt },
        { QStringLiteral("ftp://oss-cn-shanghai.aliyuncs.com"), std::nullopt },
        { QStringLiteral("evil.example/collect"), std::nullopt },
        { QStringLiteral("user:pw@oss.aliyuncs.com"), std::nullopt },
        { QStringLiteral("https://oss.aliyuncs.com?redirect=x"), std::nullopt },
        { QStringLiteral("https://oss.aliyuncs.com#x"), std::nullopt },
        { QStringLiteral("bad_host.aliyuncs.com"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint.toStdString());
        const auto parsed = OssClient::parseEndpoint(c.endpoint);
        // ASSERT ends the whole test on the first case whose acceptance differs, and it also
        // guards the dereference of expected below.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->toString(), *c.expected);
        }
    }
    // Accepted names use lower-case letters, digits and inner hyphens; two characters, upper case,
    // a leading or trailing hyphen, dots, '/', '?' and the empty string are refused.
    for (const auto& good : { "abc", "vandrel-bucket", "a1-b2-c3" }) {
        EXPECT_TRUE(OssClient::isValidBucketName(QString::fromLatin1(good))) << good;
    }
    for (const auto& bad : { "ab", "Upper", "-lead", "trail-", "dots.in.name", "a/b", "x?y", "" }) {
        EXPECT_FALSE(OssClient::isValidBucketName(QString::fromLatin1(bad))) << bad;
    }
    // An endpoint that parseEndpoint refuses makes initialize throw OssException. The provider
    // returns empty credentials because the call fails at the endpoint.
    EXPECT_THROW(OssClient::shared().initialize(
                     QStringLiteral("evil.example/x"), QStringLiteral("vandrel-bucket"),
                     [] { return OssCredentials {}; }, 10000),
        OssException);
}

// For the named host the bucket becomes a subdomain; for the IP host it becomes the first path
// segment after any base path such as /oss. The key is percent-encoded in FullyEncoded form: a
// blank becomes %20 and é its UTF-8 bytes %C3%A9.
TEST(OssClientEndpoint, ObjectAddressStyleFollowsTheHost)
{
    EXPECT_EQ(OssClient::objectUrl(QUrl(QStringLiteral("https://oss.aliyuncs.com")), QStringLiteral("b-1"),
                  QStringLiteral("o/videos/a b.mp4"))
                  .toString(QUrl::FullyEncoded),
        QStringLiteral("https://b-1.oss.aliyuncs.com/o/videos/a%20b.mp4"));
    EXPECT_EQ(OssClient::objectUrl(
                  QUrl(QStringLiteral("http://127.0.0.1:9000")), QStringLiteral("b-1"), QStringLiteral("o/é.mp4"))
                  .toString(QUrl::FullyEncoded),
        QStringLiteral("http://127.0.0.1:9000/b-1/o/%C3%A9.mp4"));
    EXPECT_EQ(OssClient::objectUrl(
                  QUrl(QStringLiteral("http://127.0.0.1:9000/oss")), QStringLiteral("b-1"), QStringLiteral("o/k.mp4"))
                  .toString(QUrl::FullyEncoded),
        QStringLiteral("http://127.0.0.1:9000/oss/b-1/o/k.mp4"));
}

// Each test gets its own node peer on a loopback port. The peer is given a key id, secret, token
// and data directory, and it stores uploaded objects in that directory, where the tests read them
// back.
class OssPeerTest : public testing::Test {
protected:
    static constexpr const char* kKeyId = "STS.test-key-id";
    static constexpr const char* kSecret = "peer-secret/with+chars=";
    static constexpr const char* kToken = "CAIS-security-token+/=";

    void SetUp() override
    {
        // A picked port may be taken before the peer binds it (tests run in parallel).
        bool started = false;
        // Up to three ports are tried; tryStart fails if the port was taken in the meantime.
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            m_port = vandrel::identity_tests::freeLoopbackPort();
            started = m_peer.tryStart(QStringLiteral("oss_peer.js"),
                { QString::number(m_port), QString::fromLatin1(kKeyId), QString::fromLatin1(kSecret),
                    QString::fromLatin1(kToken), m_data.path() },
                m_port, 20000);
        }
        // Failing here skips the test body, and the peer's failure text says why it could not
        // start.
        ASSERT_TRUE(started) << m_peer.failure().toStdString();
        m_file = m_data.filePath(QStringLiteral("clip.mp4"));
        QFile file(m_file);
        file.open(QIODevice::WriteOnly);
        // 3 * 1024 * 1024 + 17 = 3,145,745 bytes; the upload test compares the stored object's
        // size with this file's.
        file.write(QByteArray(3 * 1024 * 1024 + 17, 'v'));
    }

    // Points the shared client at the peer. Key id and token always match what the peer was
    // started with, so only the secret can differ, which is what the wrong-secret test relies on.
    void initialize(const char* secret)
    {
        OssClient::shared().initialize(
            QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("vandrel-bucket"),
            [secret] {
                return OssCredentials { QString::fromLatin1(kKeyId), QString::fromLatin1(secret),
                    QString::fromLatin1(kToken), QStringLiteral("2030-01-01T00:00:00Z") };
            },
            10000);
    }

    NodePeer m_peer;
    QTemporaryDir m_data;
    quint16 m_port = 0;
    QString m_file;
};

// Uploads under a key with a blank and non-ASCII letters, then checks the returned URL against
// objectUrl and checks the stored copy's size. It also reads the sidecar file holding the
// Content-Type the peer received, and checks that progress never went back and ended with sent
// equal to total.
TEST_F(OssPeerTest, SignedUploadArrivesWithProgress)
{
    initialize(kSecret);
    const QString key = QStringLiteral("org 1/videos/vidéo 视频.mp4");
    std::vector<std::pair<qint64, qint64>> progress;
    const QUrl url = awaitTask(OssClient::shared().putObject(
                                   key, m_file, { { "Content-Type", "video/mp4" } },
                                   [&progress](qint64 sent, qint64 total) { progress.emplace_back(sent, total); },
                                   std::make_shared<CancelToken>()),
        "putObject");
    EXPECT_EQ(url,
        OssClient::objectUrl(
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)), QStringLiteral("vandrel-bucket"), key));
    // The peer writes each object at <data dir>/<bucket>/<key>, with the key's slashes as
    // directories.
    QFile stored(QDir(m_data.path()).filePath(QStringLiteral("vandrel-bucket/") + key));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.size(), QFileInfo(m_file).size());
    QFile contentType(stored.fileName() + QStringLiteral(".content-type"));
    contentType.open(QIODevice::ReadOnly);
    EXPECT_EQ(contentType.readAll(), "video/mp4");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second);
    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_LE(progress[i - 1].first, progress[i].first);
    }
}

TEST_F(OssPeerTest, WrongSecretFailsWithStatusCodeAndRequestIdOnly)
{
    initialize("not-the-secret");
    try {
        // An empty progress callback and an empty cancel token are both accepted by putObject.
        awaitTask(OssClient::shared().putObject(
                      QStringLiteral("org/videos/a.mp4"), m_file, { { "Content-Type", "video/mp4" } }, {}, {}),
            "putObject");
        FAIL() << "the upload was accepted";
    } catch (const OssException& error) {
        const QString text = QString::fromUtf8(error.what());
        // The peer refuses the signature with 403 and the code SignatureDoesNotMatch, and both the
        // status and the request id are carried in the exception and its text.
        EXPECT_EQ(error.status(), 403);
        EXPECT_EQ(error.code(), QStringLiteral("SignatureDoesNotMatch"));
        EXPECT_FALSE(error.requestId().isEmpty());
        EXPECT_TRUE(text.contains(QStringLiteral("403")));
        EXPECT_TRUE(text.contains(error.requestId()));
        // The peer's body echoes the string to sign with the security token in it.
        EXPECT_FALSE(text.contains(QString::fromLatin1(kToken)));
        // Any "x-oss-" in the text could only come from the echoed string to sign, so this checks
        // that the body is not copied into the error.
        EXPECT_FALSE(text.contains(QStringLiteral("x-oss-")));
        EXPECT_FALSE(text.contains(QStringLiteral("not-the-secret")));
    }
}

// The token is cancelled before the task is awaited; the upload must then end with OssException
// and never with a URL.
TEST_F(OssPeerTest, CancelledUploadEndsWithoutSuccess)
{
    initialize(kSecret);
    auto cancel = std::make_shared<CancelToken>();
    auto upload = OssClient::shared().putObject(
        QStringLiteral("org/videos/c.mp4"), m_file, { { "Content-Type", "video/mp4" } }, {}, cancel);
    cancel->cancel();
    EXPECT_THROW(awaitTask(std::move(upload), "the cancelled upload"), OssException);
}

} // namespace
