#include "app/plugins/sso_bridge/api_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

#include <coroutine>
#include <memory>

namespace vandrel::app_plugins {

namespace {

// Resumes the awaiting frame from the event loop once the reply has finished, or once it has been
// deleted: the manager deletes its replies when the screen that owns it goes mid-request. A wait on
// the reply's own signal would then never resume and the frames awaiting it would stay forever, so
// the wake-up is queued on the application, which outlives both. Answers whether the reply is still
// there.
class ReplyEnd {
public:
    explicit ReplyEnd(QNetworkReply* reply)
        : m_state(std::make_shared<State>())
    {
        m_state->reply = reply;
    }

    bool await_ready() const { return m_state->reply.isNull() || m_state->reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        State* state = m_state.get();
        const auto wake = [state, awaiting] {
            QObject::disconnect(state->finished);
            QObject::disconnect(state->destroyed);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        };
        state->finished = QObject::connect(state->reply.data(), &QNetworkReply::finished, &state->context, wake);
        state->destroyed = QObject::connect(state->reply.data(), &QObject::destroyed, &state->context, wake);
    }

    bool await_resume() const { return !m_state->reply.isNull(); }

private:
    // Shared by the copies the coroutine machinery makes of the awaiter; the frame holds it until it
    // has resumed.
    struct State {
        QPointer<QNetworkReply> reply;
        QObject context;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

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
    const QPointer<QNetworkReply> reply(m_manager->get(request));
    const auto deleteReply = qScopeGuard([&reply] { delete reply.data(); });
    if (!co_await ReplyEnd(reply.data())) {
        co_return std::nullopt;
    }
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
    const QPointer<QNetworkReply> reply(m_manager->post(request, form));
    const auto deleteReply = qScopeGuard([&reply] { delete reply.data(); });
    if (!co_await ReplyEnd(reply.data())) {
        co_return std::nullopt;
    }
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
