/*
 * A client for the Authing REST service. init records the user pool and app ids and fetches the
 * RSA public key from the public configuration; loginByAccount needs that key to encrypt the
 * password, so it must run after init. Each later call goes through request, which adds the pool
 * and app headers, plus a bearer token once a user is set, and turns the answer into an
 * AuthingResult. A login or refresh that returns a user with a token replaces the current user,
 * and logout drops it whatever the outcome.
 */
#include "platform/cloud/authing_client.h"
#include "platform/cloud/reply_json.h"

#include "platform/cloud/http_exchange.h"
#include "platform/cloud/rsa_public_key.h"

#include <QUrlQuery>
#include <nlohmann/json.hpp>

namespace vandrel::platform::cloud {

using nlohmann::json;

namespace {

QString textMember(const json& object, const char* key)
{
    const auto it = object.find(key);
    // Gives an empty QString when the member is missing or not a string.
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

AuthingClient::AuthingClient(QString host)
    : m_host(std::move(host))
{
    while (m_host.endsWith(QLatin1Char('/'))) {
        m_host.chop(1);
    }
}

QCoro::Task<AuthingResult> AuthingClient::request(QByteArray verb, QString path, QByteArray body)
{
    QNetworkRequest request { QUrl(m_host + path) };
    request.setRawHeader("x-authing-userpool-id", m_userPoolId.toUtf8());
    request.setRawHeader("x-authing-app-id", m_appId.toUtf8());
    request.setRawHeader("x-authing-request-from", "sdk-desktop");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (m_currentUser && !m_currentUser->token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + m_currentUser->token.toUtf8());
    }
    const auto response = co_await sendHttp(m_network, request, verb, body);
    if (!response.answered()) {
        // A failure with no answer throws with the flag set to true, while a malformed answer
        // below throws with false.
        throw AuthingException(response.transportError, true);
    }
    AuthingResult result;
    // Other HTTP statuses are returned, not thrown, with the status as the code.
    if (response.status != 200 && response.status != 201) {
        result.code = response.status;
        result.message = QStringLiteral("HTTP status %1").arg(response.status);
        co_return result;
    }
    const json answer = parseReply<json>(response.body);
    if (!answer.is_object()) {
        throw AuthingException(QStringLiteral("Authing answered with no JSON object"), false);
    }
    // The body's own code overrides the HTTP status and defaults to 200. An HTTP 200 answer
    // carrying {"code":2333} gives code 2333 and no user.
    result.code = answer.contains("code") && answer["code"].is_number_integer() ? answer["code"].get<int>() : 200;
    result.message = textMember(answer, "message");
    const auto data = answer.find("data");
    if (result.code == 200 && data != answer.end() && data->is_object()) {
        AuthingUser user { textMember(*data, "id"), textMember(*data, "email"), textMember(*data, "token") };
        // A user is reported only when the answer carries a token.
        if (!user.token.isEmpty()) {
            result.user = user;
        }
    }
    co_return result;
}

QCoro::Task<void> AuthingClient::init(QString userPoolId, QString appId)
{
    m_userPoolId = std::move(userPoolId);
    m_appId = std::move(appId);
    QNetworkRequest request { QUrl(m_host + QStringLiteral("/api/v2/applications/")
        + QString::fromUtf8(QUrl::toPercentEncoding(m_appId)) + QStringLiteral("/public-config")) };
    request.setRawHeader("x-authing-userpool-id", m_userPoolId.toUtf8());
    request.setRawHeader("x-authing-app-id", m_appId.toUtf8());
    const auto response = co_await sendHttp(m_network, request, "GET", {});
    if (!response.answered()) {
        throw AuthingException(response.transportError, true);
    }
    const json answer = parseReply<json>(response.body);
    const auto data = answer.is_object() ? answer.find("data") : answer.end();
    if (response.status != 200 || !answer.is_object() || data == answer.end() || !data->is_object()) {
        throw AuthingException(
            QStringLiteral("Authing's public configuration is unavailable (HTTP status %1)").arg(response.status),
            false);
    }
    const QString publicKey = textMember(*data, "publicKey");
    // An empty key leaves any earlier key in place.
    if (!publicKey.isEmpty()) {
        m_publicKey = publicKey.toUtf8();
    }
}

QCoro::Task<AuthingResult> AuthingClient::loginByAccount(QString account, QString password)
{
    if (m_publicKey.isEmpty()) {
        throw AuthingException(QStringLiteral("Authing's public configuration has no public key"), false);
    }
    QByteArray encrypted;
    try {
        encrypted = rsaEncryptToBase64(m_publicKey, password.toUtf8());
    } catch (const RsaKeyError& error) {
        // A bad key surfaces as an AuthingException with the flag set to false.
        throw AuthingException(QString::fromUtf8(error.what()), false);
    }
    json body = json::object();
    body["account"] = account.toStdString();
    body["password"] = encrypted.toStdString();
    auto result
        = co_await request("POST", QStringLiteral("/api/v2/login/account"), QByteArray::fromStdString(body.dump()));
    if (result.user) {
        m_currentUser = result.user;
    }
    co_return result;
}

void AuthingClient::setCurrentUserToken(QString token)
{
    // A user with only a token and empty id and email, so that later requests send the bearer
    // header.
    m_currentUser = AuthingUser { {}, {}, std::move(token) };
}

QCoro::Task<AuthingResult> AuthingClient::updateIdToken()
{
    if (!m_currentUser) {
        // Without a user, nothing is sent and 401 is returned.
        co_return AuthingResult { 401, QStringLiteral("no current user"), std::nullopt };
    }
    auto result = co_await request("POST", QStringLiteral("/api/v2/users/refresh-token"), "{}");
    if (result.user) {
        m_currentUser = result.user;
    }
    co_return result;
}

QCoro::Task<AuthingResult> AuthingClient::logout()
{
    const QString path = QStringLiteral("/api/v2/logout?app_id=") + QString::fromUtf8(QUrl::toPercentEncoding(m_appId));
    // The local user goes whatever the service answers.
    std::optional<AuthingResult> result;
    try {
        // Held in an optional because the await sits inside try. The current user is reset on both
        // the throwing path and the returning path.
        result = co_await request("GET", path, {});
    } catch (...) {
        m_currentUser.reset();
        throw;
    }
    m_currentUser.reset();
    co_return *result;
}

} // namespace vandrel::platform::cloud
