#include "app/plugins/sso_bridge/api_service.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace vandrel::app_plugins {

ApiService::ApiService(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
}

ApiService::~ApiService() = default;

bool ApiService::isSecureEndpoint(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() != QLatin1String("http")) {
        return false;
    }
    if (url.host() == QLatin1String("localhost")) {
        return true;
    }
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<std::optional<OpenIdConfiguration>> ApiService::getOpenIdConfig(QString issuer)
{
    if (issuer.endsWith(QLatin1Char('/'))) {
        issuer.chop(1);
    }
    QNetworkRequest request(QUrl(issuer + QStringLiteral("/.well-known/openid-configuration")));
    request.setTransferTimeout(int(m_timeout.count()));
    std::unique_ptr<QNetworkReply> reply(m_manager->get(request));
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        qDebug().noquote() << "[ApiService] error:" << reply->errorString();
        co_return std::nullopt;
    }
    if (status != 200) {
        qDebug().noquote() << QStringLiteral("[ApiService] statusCode: %1, body: %2")
                                  .arg(status)
                                  .arg(QString::fromUtf8(body.left(2000)));
        co_return std::nullopt;
    }
    co_return OpenIdConfiguration::fromJson(body);
}

QCoro::Task<std::optional<OpenIdCredential>> ApiService::postToTokenEndpoint(
    QString tokenEndpoint, std::vector<std::pair<QString, QString>> fields)
{
    const QUrl url(tokenEndpoint);
    if (!isSecureEndpoint(url)) {
        qDebug().noquote() << "[ApiService] error: the token endpoint is not https:" << url.host();
        co_return std::nullopt;
    }
    QByteArray form;
    for (const auto& [name, value] : fields) {
        form += (form.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(int(m_timeout.count()));
    // The answer holds tokens: it must come from the endpoint itself, not from wherever it redirects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(m_manager->post(request, form));
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        qDebug().noquote() << "[ApiService] error:" << reply->errorString();
        co_return std::nullopt;
    }
    if (status != 200) {
        // Only the error fields: a refused exchange may still echo what it was sent.
        const QJsonObject error = QJsonDocument::fromJson(body).object();
        qDebug().noquote() << QStringLiteral("[ApiService] statusCode: %1, body: error=%2 %3")
                                  .arg(status)
                                  .arg(error.value(QStringLiteral("error")).toString(),
                                      error.value(QStringLiteral("error_description")).toString());
        co_return std::nullopt;
    }
    co_return OpenIdCredential::fromJson(body);
}

} // namespace vandrel::app_plugins
