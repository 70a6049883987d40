/*
 * Posts an email and password to a provider's /oidc/authorize form with response_type id_token and
 * blocks until the reply finishes. The ID token is then read from the fragment of the redirect
 * that the provider answers with.
 */
#include "tests/support/peers/openid_login.h"
#include "tests/support/await_task.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <memory>

using vandrel::test_support::awaitTask;

namespace vandrel::identity_tests {

QString implicitIdToken(const QString& baseUrl, const QString& clientId, const QString& email, const QString& password)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("client_id"), clientId);
    form.addQueryItem(QStringLiteral("redirect_uri"), baseUrl + QStringLiteral("/__/auth/handler"));
    form.addQueryItem(QStringLiteral("response_type"), QStringLiteral("id_token"));
    form.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email"));
    // The nonce and state are fixed values, and nothing here checks them against the token.
    form.addQueryItem(QStringLiteral("nonce"), QStringLiteral("n-1"));
    form.addQueryItem(QStringLiteral("state"), QStringLiteral("s-1"));
    form.addQueryItem(QStringLiteral("email"), email);
    form.addQueryItem(QStringLiteral("password"), password);
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/oidc/authorize")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Without manual redirects Qt would follow the Location header, and the fragment that carries
    // the token would never be read here.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    awaitTask(qCoro(reply.get()).waitForFinished(), "the reply");
    const QUrl location(QString::fromUtf8(reply->rawHeader("Location")));
    // A reply without Location, or a fragment without id_token, yields an empty string.
    return QUrlQuery(location.fragment()).queryItemValue(QStringLiteral("id_token"), QUrl::FullyDecoded);
}

} // namespace vandrel::identity_tests
