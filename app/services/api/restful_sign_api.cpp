/*
 * Asks the sign host to sign an address and returns the answer only when it reads as a loadable
 * address. The static check accepts https to any host, and plain http only to localhost or a
 * loopback address.
 */
#include "app/services/api/restful_sign_api.h"
#include "platform/cloud/reply_json.h"

#include <QHostAddress>
#include <QUrl>

namespace vandrel::services {

using namespace json_fields;

RestfulSignApi::RestfulSignApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::sign, *m_config, timeout)
{
}

bool RestfulSignApi::isLoadableAddress(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return false;
    }
    const auto scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    if (scheme == QLatin1String("http")) {
        const QHostAddress host(url.host());
        return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host.isLoopback();
    }
    return false;
}

QCoro::Task<std::optional<QString>> RestfulSignApi::getSignUrl(QString token, QString url)
{
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/sign");
    Json body = Json::object();
    body["token"] = toStd(token);
    body["url"] = toStd(url);
    request.body = std::move(body);

    const auto response = co_await m_client.send(std::move(request));
    if (!response.accepted) {
        co_return std::nullopt;
    }
    // The reply is the address itself; a JSON string is unwrapped, any other JSON value is no
    // address.
    QString text = QString::fromUtf8(response.body);
    const auto json = platform::cloud::parseReply<Json>(response.body);
    // A body that is not JSON at all is kept as raw text, so a bare address reply is still checked
    // and returned.
    if (!json.is_discarded()) {
        if (!json.is_string()) {
            co_return std::nullopt;
        }
        text = toQ(json.get<std::string>());
    }
    if (!isLoadableAddress(text)) {
        co_return std::nullopt;
    }
    co_return text;
}

} // namespace vandrel::services
