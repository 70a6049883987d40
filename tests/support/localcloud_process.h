#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <memory>

namespace httplib {
class Client;
}

namespace vandrel::test_support {

// A running localcloud (the loopback stand-in of the organisation's cloud) for one test or suite.
//
// The constructor starts $VANDREL_OUTPUT_DIR/localcloud with "--port 0" (a free port), a fresh temporary
// data folder and the repository's seed file (or seedFile), and waits until it listens; it throws
// std::runtime_error when it cannot. The destructor stops it with SIGTERM (SIGKILL after 5 s) and
// restores VANDREL_CONFIG_FILE if useFlavorConfig changed it.
//
// Every service kind lives under baseUrl() + "/<kind>" (web, admin, api, matomo, public, sign); the
// cloud platform's identity and storage protocols at baseUrl() + "/identitytoolkit.googleapis.com/...",
// "/securetoken.googleapis.com/..." and "/v0/b/..."; Authing at "/authing"; object storage at "/oss";
// the OpenID Connect provider at "/oidc".
//
// Control helpers throw std::runtime_error when localcloud does not answer as expected.
class LocalcloudProcess {
public:
    using Json = nlohmann::ordered_json;

    struct Account {
        QString email;
        QString password;
    };

    explicit LocalcloudProcess(const QString& seedFile = {});
    ~LocalcloudProcess();
    LocalcloudProcess(const LocalcloudProcess&) = delete;
    LocalcloudProcess& operator=(const LocalcloudProcess&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT", no trailing slash.
    QString baseUrl() const;
    QString dataDir() const { return m_dataDir.path(); }

    // Writes config/<flavor>.json of the repository with every "127.0.0.1:47800" pointed at this
    // process into a temporary file and returns its path (load it with FlavorConfiguration::load).
    QString flavorConfigPath(const QString& flavor);
    // The same, and sets VANDREL_CONFIG_FILE to it until this object goes away.
    QString useFlavorConfig(const QString& flavor);

    // Seeded sign-in accounts: the editor, the viewer (both with e-mail passwords) and the
    // single-sign-on user (its password is the identity provider's login form password).
    Account editor() const;
    Account viewer() const;
    Account ssoUser() const;

    // Scripts a fault; returns its id. Fields of fault:
    //   "path"      (required) the request path, e.g. "/api/v1/workflows/initialize"
    //   "match"     "exact" (default) or "prefix"
    //   "method"    e.g. "POST"; any method when absent
    //   "status"    answer with this status instead of the real handler
    //   "body"      the body for that answer (a JSON value is sent as its text); "contentType" its type
    //   "headers"   object of extra response headers
    //   "stallMs"   wait this long before answering (released early by clearFaults/reset)
    //   "drop"      true: announce the full length, send half of the body, close the connection
    //   "close"     true: close the connection before a byte of the answer
    //   "times"     how many requests it applies to (default: until cleared)
    int scriptFault(const Json& fault);
    void clearFaults();

    // Requests received (not counting the control path), oldest first, optionally only those whose
    // path starts with pathPrefix. Each entry: "seq", "method", "path", "query" (object), "headers"
    // (object, names as sent), "body" (text; "bodyBase64" instead when it is not UTF-8), "bodySize",
    // "bodyTruncated" (bodies are kept up to 1 MiB), "remoteAddr", "remotePort" (which connection),
    // "time", "status".
    Json receivedRequests(const QString& pathPrefix = {}) const;
    void clearRequests();

    // What clients created: "workflows" (each with "id", "created", "userId", "object" and the
    // "request" body), "logs", "loginActivities", "passwordResets", "lastInteractions", "objects"
    // (each with "bucket", "name", "contentType", "size", "md5Hash" and the "file" holding the bytes).
    Json state() const;
    // The live seed, and a JSON merge patch on it (e.g. {"lifetimes": {"stsSeconds": 0}}); a merge
    // patch replaces arrays whole, so change an array element on a copy from seed() and send the array
    // (e.g. an organisation's "allowedIps", which makes the IP check refuse other addresses).
    // reset() restores the seed file's values.
    Json seed() const;
    void patchSeed(const Json& patch);
    // A signed token for a seeded user: kind "platform" (Global ID token), "authing" (China user
    // token) or "custom"; a negative lifetime gives an already expired token.
    QString issueToken(
        const QString& email, const QString& kind = QStringLiteral("platform"), long lifetimeSeconds = 3600) const;

    // Clears faults, the request log, created records and objects, and restores the seed.
    void reset();

private:
    Json call(const char* method, const std::string& path, const Json* body = nullptr) const;
    Account accountWithRole(const char* role, bool sso) const;

    QTemporaryDir m_dataDir;
    QTemporaryDir m_configDir;
    QProcess m_process;
    quint16 m_port = 0;
    std::unique_ptr<httplib::Client> m_client;
    bool m_configEnvChanged = false;
    QByteArray m_oldConfigEnv;
};

} // namespace vandrel::test_support
