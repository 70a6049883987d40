// The SSO provider table: answers per grant type, and secrets deciphered as an independent AES
// implementation (the openssl program) enciphered them.
#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/guard/aes_sso_guard.h"
#include "app/services/utility/unsupported_operation_error.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

// Thirty-two characters whose bytes are the AES-256 key; the key goes into the configuration as
// text and to openssl as hex.
const QString kKey = QStringLiteral("0123456789abcdef0123456789ABCDEF");
const QString kIv = QStringLiteral("MTIzNDU2Nzg5MGFiY2RlZg=="); // "1234567890abcdef"

// Enciphers with the openssl program under the same key and IV. The -a and -A options produce one
// line of base64. Closing the write channel ends openssl's input so it can finish and write the
// cipher text. openssl must be on the PATH.
QString opensslEncipher(const QString& plain)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
            QString::fromLatin1(kKey.toUtf8().toHex()), QStringLiteral("-iv"),
            QString::fromLatin1(QByteArray::fromBase64(kIv.toLatin1()).toHex()), QStringLiteral("-a"),
            QStringLiteral("-A") });
    openssl.waitForStarted();
    openssl.write(plain.toUtf8());
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    return QString::fromLatin1(openssl.readAllStandardOutput().trimmed());
}

// Wraps a providers JSON fragment, together with the cipher key and IV, into a configuration. The
// key parameter lets a test swap in a bad key while the IV stays fixed.
std::shared_ptr<const FlavorConfiguration> configuration(const QString& providers, const QString& key = kKey)
{
    const QString text
        = QStringLiteral(R"({"localStorage": {"cipherKey": "%1", "cipherIv": "%2"}, "sso": {"providers": %3}})")
              .arg(key, kIv, providers);
    return FlavorConfiguration::fromText(text.toUtf8(), QStringLiteral("test"));
}

// Builds the lookup answer the guard reads: grant type, provider id and an optional login URL.
CheckIdpResult lookup(CheckIdpGrantType type, const QString& providerId, std::optional<QString> loginUrl = std::nullopt)
{
    CheckIdpResult result;
    result.grantType = type;
    result.providerId = providerId;
    result.loginUrl = std::move(loginUrl);
    return result;
}

// Each test starts from a table of two providers whose secrets were enciphered by openssl, so the
// guard must decipher what an independent AES implementation produced.
class AesSsoGuardTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The second secret mixes in multi-byte UTF-8 and is longer than one 16-byte block, so
        // deciphering must cover padding and chaining across blocks.
        m_secrets = { { "oidc.acme-test", "s3cret" },
            { "oidc.acme-prod", QStringLiteral("längeres Geheimnis – 秘密 with more than one block") } };
        QStringList entries;
        for (const auto& [id, secret] : m_secrets) {
            // clientId and issuer are built from the provider id, so the test can compute what the
            // guard should return.
            entries << QStringLiteral(
                R"("%1": {"clientId": "client-%1", "issuer": "https://idp.test/%1", "clientSecret": "%2"})")
                           .arg(id, opensslEncipher(secret));
        }
        m_configuration = configuration(QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}'));
    }

    std::map<QString, QString> m_secrets;
    std::shared_ptr<const FlavorConfiguration> m_configuration;
};

TEST_F(AesSsoGuardTest, SupportDependsOnGrantTypeAndTable)
{
    const AesSsoGuard guard(*m_configuration);
    struct Case {
        CheckIdpResult result;
        bool supported;
    };
    // Implicit and Authing lookups are supported whatever their provider id. Code flow is
    // supported only for an id in the table, matched case-sensitively.
    const std::vector<Case> cases = {
        { lookup(CheckIdpGrantType::OAuthImplicit, QStringLiteral("anything"), QStringLiteral("https://l")), true },
        { lookup(CheckIdpGrantType::Authing, QStringLiteral("not-in-table"), QStringLiteral("https://l")), true },
        { lookup(CheckIdpGrantType::OAuthCodeFlow, QStringLiteral("oidc.acme-test")), true },
        { lookup(CheckIdpGrantType::OAuthCodeFlow, QStringLiteral("oidc.unknown")), false },
        { lookup(CheckIdpGrantType::OAuthCodeFlow, QStringLiteral("OIDC.ACME-TEST")), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(guard.isSupported(c.result), c.supported) << c.result.providerId.toStdString();
    }
}

TEST_F(AesSsoGuardTest, CodeFlowAnswersFromTheTableWithTheSecretInTheClear)
{
    const AesSsoGuard guard(*m_configuration);
    for (const auto& [id, secret] : m_secrets) {
        const auto result = lookup(CheckIdpGrantType::OAuthCodeFlow, id);
        EXPECT_EQ(guard.getClientId(result), QStringLiteral("client-") + id);
        EXPECT_EQ(guard.getIssuer(result), QStringLiteral("https://idp.test/") + id);
        // The deciphered secret must equal the original text, non-ASCII characters included.
        EXPECT_EQ(guard.getClientSecret(result), secret);
    }
    // For Authing, the login URL comes back unchanged from the lookup.
    EXPECT_EQ(guard.getLoginUrl(lookup(CheckIdpGrantType::Authing, {}, QStringLiteral("https://authing/l"))),
        QStringLiteral("https://authing/l"));
}

TEST_F(AesSsoGuardTest, WrongGrantTypeOrUnknownProviderIsRefused)
{
    const AesSsoGuard guard(*m_configuration);
    const auto implicit
        = lookup(CheckIdpGrantType::OAuthImplicit, QStringLiteral("oidc.acme-test"), QStringLiteral("u"));
    const auto codeFlow = lookup(CheckIdpGrantType::OAuthCodeFlow, QStringLiteral("oidc.acme-test"));
    const auto unknown = lookup(CheckIdpGrantType::OAuthCodeFlow, QStringLiteral("oidc.unknown"));
    struct Case {
        std::function<QString()> call;
        std::string message;
    };
    // Each call is made for the wrong grant type and must throw UnsupportedOperationError carrying
    // exactly this message.
    const std::vector<Case> unsupported = {
        { [&] { return guard.getClientId(implicit); }, "getClientId is only for OAuthCodeFlow" },
        { [&] { return guard.getIssuer(implicit); }, "getIssuer is only for OAuthCodeFlow" },
        { [&] { return guard.getClientSecret(implicit); }, "getClientSecret is only for OAuthCodeFlow" },
        { [&] { return guard.getLoginUrl(codeFlow); }, "getLoginUrl is only for OAuthImplicit and Authing" },
    };
    for (const auto& c : unsupported) {
        try {
            c.call();
            // ADD_FAILURE is used rather than FAIL so the remaining calls still run.
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const UnsupportedOperationError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // A code-flow lookup for an id missing from the table throws std::invalid_argument instead.
    EXPECT_THROW(guard.getClientId(unknown), std::invalid_argument);
    EXPECT_THROW(guard.getClientSecret(unknown), std::invalid_argument);
}

TEST(AesSsoGuardConfiguration, MalformedTableStopsConstruction)
{
    const QString good = QStringLiteral(R"({"oidc.a": {"clientId": "c", "issuer": "i", "clientSecret": "%1"}})")
                             .arg(opensslEncipher(QStringLiteral("x")));
    EXPECT_NO_THROW(AesSsoGuard(*configuration(good)));
    // Each entry breaks one thing: providers not an object, no clientSecret, a secret that is not
    // base64, a base64 secret that does not decipher, and a key shorter than the 32 characters
    // AES-256 needs.
    const std::vector<std::pair<QString, QString>> bad = {
        { QStringLiteral("[]"), kKey },
        { QStringLiteral(R"({"oidc.a": {"clientId": "c", "issuer": "i"}})"), kKey },
        { QStringLiteral(R"({"oidc.a": {"clientId": "c", "issuer": "i", "clientSecret": "not base64!"}})"), kKey },
        { QStringLiteral(R"({"oidc.a": {"clientId": "c", "issuer": "i", "clientSecret": "c2hvcnQ="}})"), kKey },
        { good, QStringLiteral("too short a key") },
    };
    for (const auto& [providers, key] : bad) {
        EXPECT_THROW(AesSsoGuard(*configuration(providers, key)), ConfigurationError) << providers.toStdString();
    }
}

// Every flavour ships a table whose secrets decipher under that flavour's own key and vector.
TEST(AesSsoGuardConfiguration, EveryFlavourTableDeciphers)
{
    // Loads the real flavour files; VANDREL_SOURCE_DIR must name the source tree.
    const QDir config(QDir(qEnvironmentVariable("VANDREL_SOURCE_DIR")).filePath(QStringLiteral("config")));
    for (const auto& flavor : { "GlobalDev", "GlobalProd", "ChinaDev", "ChinaProd" }) {
        SCOPED_TRACE(flavor);
        const auto configuration = FlavorConfiguration::load(config.filePath(QString::fromLatin1(flavor) + ".json"));
        const AesSsoGuard guard(*configuration);
        const auto& table = configuration->value("sso.providers");
        // Every flavour ships exactly five providers.
        EXPECT_EQ(table.size(), 5u);
        for (auto it = table.begin(); it != table.end(); ++it) {
            // Each table key must be a supported code-flow provider with a non-empty deciphered
            // secret.
            const auto result = lookup(CheckIdpGrantType::OAuthCodeFlow, QString::fromStdString(it.key()));
            EXPECT_TRUE(guard.isSupported(result));
            EXPECT_FALSE(guard.getClientSecret(result).isEmpty());
        }
    }
}

} // namespace
