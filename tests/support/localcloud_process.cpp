/*
 * Runs the localcloud executable from the build output folder with its own temporary data folder,
 * and drives it through its /__control endpoints. The constructor starts the process on port 0,
 * parses the real port from its first line of output, and points a single httplib client at it.
 * All control helpers go through call, which sends JSON and throws when the transport fails or the
 * status is not 200. useFlavorConfig writes a rewritten configuration and sets
 * VANDREL_CONFIG_FILE. The destructor restores that variable first, then stops the process with
 * terminate, and kill if it does not end.
 */
#include "tests/support/localcloud_process.h"

#include "tests/support/wait_bound.h"

#include <QFile>
#include <QRegularExpression>

#include <httplib.h>

#include <stdexcept>

namespace vandrel::test_support {

namespace {

QString requiredEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        throw std::runtime_error(std::string(name) + " is not set; run the test through ctest");
    }
    return value;
}

} // namespace

LocalcloudProcess::LocalcloudProcess(const QString& seedFile)
{
    // Both temporary folders are created as members before this body runs; isValid is false when
    // creation failed.
    if (!m_dataDir.isValid() || !m_configDir.isValid()) {
        throw std::runtime_error("cannot create temporary folders for localcloud");
    }
    QStringList arguments { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_dataDir.path() };
    if (!seedFile.isEmpty()) {
        arguments << QStringLiteral("--seed") << seedFile;
    }
    m_process.setProgram(requiredEnv("VANDREL_OUTPUT_DIR") + QStringLiteral("/localcloud"));
    m_process.setArguments(arguments);
    // Standard error goes straight to the test's own, so standard output holds only what the
    // constructor parses.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(kHangMs)) {
        throw std::runtime_error("cannot start localcloud: " + m_process.errorString().toStdString());
    }
    QByteArray output;
    // Reads until at least one full line has arrived, waiting up to kHangMs for each chunk.
    // Throwing from a constructor skips the destructor, so the process is killed and reaped here
    // first.
    while (!output.contains('\n')) {
        if (!m_process.waitForReadyRead(kHangMs)) {
            m_process.kill();
            m_process.waitForFinished(kHangMs);
            throw std::runtime_error("localcloud did not report its port");
        }
        output += m_process.readAllStandardOutput();
    }
    const auto match
        = QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)")).match(QString::fromUtf8(output));
    if (!match.hasMatch()) {
        throw std::runtime_error("unexpected first line from localcloud: " + output.toStdString());
    }
    m_port = static_cast<quint16>(match.captured(1).toUInt());
    m_client = std::make_unique<httplib::Client>("127.0.0.1", m_port);
    // Both timeouts are kHangBound truncated to whole seconds.
    m_client->set_connection_timeout(std::chrono::duration_cast<std::chrono::seconds>(kHangBound).count());
    m_client->set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(kHangBound).count());
}

LocalcloudProcess::~LocalcloudProcess()
{
    // A null QByteArray means the variable was unset before, so it is removed rather than set to
    // an empty value.
    if (m_configEnvChanged) {
        if (m_oldConfigEnv.isNull()) {
            qunsetenv("VANDREL_CONFIG_FILE");
        } else {
            qputenv("VANDREL_CONFIG_FILE", m_oldConfigEnv);
        }
    }
    // The client is released before the process stops.
    m_client.reset();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // One that ignores the request to end for this long is killed.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(kHangMs);
        }
    }
}

QString LocalcloudProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString LocalcloudProcess::flavorConfigPath(const QString& flavor)
{
    // Requires VANDREL_SOURCE_DIR and reads config/<flavor>.json below it.
    QFile source(requiredEnv("VANDREL_SOURCE_DIR") + QStringLiteral("/config/") + flavor + QStringLiteral(".json"));
    if (!source.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("no configuration for flavour " + flavor.toStdString());
    }
    QByteArray text = source.readAll();
    text.replace("127.0.0.1:47800", QByteArray("127.0.0.1:") + QByteArray::number(m_port));
    const QString path = m_configDir.filePath(flavor + QStringLiteral(".json"));
    QFile target(path);
    // A short write counts as a failure, just as a failed open does.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(text) != text.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return path;
}

QString LocalcloudProcess::useFlavorConfig(const QString& flavor)
{
    const QString path = flavorConfigPath(flavor);
    // Only the first call saves the old value, so repeated calls still restore what was set before
    // any of them.
    if (!m_configEnvChanged) {
        m_oldConfigEnv = qgetenv("VANDREL_CONFIG_FILE");
        m_configEnvChanged = true;
    }
    qputenv("VANDREL_CONFIG_FILE", QFile::encodeName(path));
    return path;
}

LocalcloudProcess::Account LocalcloudProcess::accountWithRole(const char* role, bool sso) const
{
    // The seed is fetched live on each call, so earlier patchSeed changes apply here.
    const Json document = seed();
    for (const auto& user : document["users"]) {
        // A user counts as single-sign-on when it has an "idpPassword". The first user matching
        // both the role and that kind is returned.
        const bool isSso = user.contains("idpPassword");
        if (user["role"] == role && isSso == sso) {
            const auto& password = sso ? user["idpPassword"] : user["password"];
            return { QString::fromStdString(user["email"].get<std::string>()),
                QString::fromStdString(password.get<std::string>()) };
        }
    }
    throw std::runtime_error(std::string("the seed has no such user: ") + role);
}

LocalcloudProcess::Account LocalcloudProcess::editor() const
{
    return accountWithRole("editor", false);
}
LocalcloudProcess::Account LocalcloudProcess::viewer() const
{
    return accountWithRole("viewer", false);
}
LocalcloudProcess::Account LocalcloudProcess::ssoUser() const
{
    return accountWithRole("editor", true);
}

LocalcloudProcess::Json LocalcloudProcess::call(const char* method, const std::string& path, const Json* body) const
{
    const std::string text = body ? body->dump() : std::string();
    const std::string verb = method;
    // Any verb other than GET, POST or PATCH is sent as DELETE. The body text is sent only with
    // POST and PATCH, and is empty when body is null.
    const httplib::Result result = verb == "GET" ? m_client->Get(path)
        : verb == "POST"                         ? m_client->Post(path, text, "application/json")
        : verb == "PATCH"                        ? m_client->Patch(path, text, "application/json")
                                                 : m_client->Delete(path);
    // An empty result means the request never got an answer, and the message then names httplib's
    // error instead of a status.
    if (!result || result->status != 200) {
        throw std::runtime_error("localcloud control call " + verb + " " + path + " failed: "
            + (result ? std::to_string(result->status) + " " + result->body : httplib::to_string(result.error())));
    }
    // Json::parse throws its own exception, not std::runtime_error, when the body is not valid
    // JSON.
    return Json::parse(result->body);
}

int LocalcloudProcess::scriptFault(const Json& fault)
{
    return call("POST", "/__control/faults", &fault)["id"].get<int>();
}
void LocalcloudProcess::clearFaults()
{
    call("DELETE", "/__control/faults");
}

LocalcloudProcess::Json LocalcloudProcess::receivedRequests(const QString& pathPrefix) const
{
    std::string path = "/__control/requests";
    if (!pathPrefix.isEmpty()) {
        // The prefix is sent as the "path" query parameter, encoded by httplib.
        httplib::Params params { { "path", pathPrefix.toStdString() } };
        path = httplib::append_query_params(path, params);
    }
    return call("GET", path)["requests"];
}

void LocalcloudProcess::clearRequests()
{
    call("DELETE", "/__control/requests");
}
LocalcloudProcess::Json LocalcloudProcess::state() const
{
    return call("GET", "/__control/state");
}
LocalcloudProcess::Json LocalcloudProcess::seed() const
{
    return call("GET", "/__control/seed");
}
void LocalcloudProcess::patchSeed(const Json& patch)
{
    call("PATCH", "/__control/seed", &patch);
}

QString LocalcloudProcess::issueToken(const QString& email, const QString& kind, long lifetimeSeconds) const
{
    // The fields are sent as a JSON body, and the answer's "token" string is returned.
    const Json body { { "email", email.toStdString() }, { "kind", kind.toStdString() },
        { "lifetimeSeconds", lifetimeSeconds } };
    return QString::fromStdString(call("POST", "/__control/token", &body)["token"].get<std::string>());
}

void LocalcloudProcess::reset()
{
    // A single control call restores localcloud's records, faults, request log and seed.
    call("POST", "/__control/reset");
}

} // namespace vandrel::test_support
