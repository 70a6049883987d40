/*
 * Sorts the addresses the single sign-on's web view visits and reads the redirect's answer.
 * classify tests a navigated URL in a fixed order: the exact redirect endpoint first, then text
 * that only begins like it, then the relay path. The other helpers rewrite the login URL and
 * encode values placed into it.
 */
#include "app/plugins/sso_bridge/sso_bridge_urls.h"

#include "app/plugins/sso_bridge/api_service.h"

namespace vandrel::app_plugins {

const QString SsoBridgeUrls::kRelayPath = QStringLiteral("/interaction/federation/relayLoginState");

namespace {

int effectivePort(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : url.scheme() == QLatin1String("http") ? 80 : -1);
}

QString normalisedPath(const QUrl& url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

bool sameEndpoint(const QUrl& url, const QUrl& redirectUri)
{
    // Query and fragment are not compared, so the redirect still matches when it carries its
    // answer parameters.
    return url.scheme().compare(redirectUri.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(redirectUri.host(), Qt::CaseInsensitive) == 0
        && effectivePort(url) == effectivePort(redirectUri) && normalisedPath(url) == normalisedPath(redirectUri);
}

bool inDomain(const QString& host, const QString& domain)
{
    // With no configured domain no host is inside it, so every relay page is classed as foreign.
    if (domain.isEmpty()) {
        return false;
    }
    // The leading dot keeps "xcorp.example" out of "corp.example", while "login.corp.example" is
    // inside it.
    return host.compare(domain, Qt::CaseInsensitive) == 0
        || host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

} // namespace

bool SsoBridgeUrls::isSecureOrLoopback(const QUrl& url)
{
    return ApiService::isSecureEndpoint(url);
}

SsoBridgeUrls::Kind SsoBridgeUrls::classify(
    const QUrl& url, bool isMainFrame, const QUrl& redirectUri, const QString& relayDomain)
{
    if (sameEndpoint(url, redirectUri)) {
        return Kind::redirect;
    }
    const QString text = url.toString(QUrl::FullyEncoded);
    if (text.startsWith(redirectUri.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash), Qt::CaseInsensitive)) {
        return Kind::lookAlikeRedirect;
    }
    if (url.path().endsWith(kRelayPath)) {
        const bool trusted = isMainFrame && isSecureOrLoopback(url) && inDomain(url.host(), relayDomain);
        return trusted ? Kind::relay : Kind::foreignRelay;
    }
    return Kind::other;
}

QUrlQuery SsoBridgeUrls::redirectParameters(const QUrl& url)
{
    QUrlQuery parameters(url.query(QUrl::FullyEncoded));
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    // On a duplicate name the query's value wins: "?state=a#state=b" gives state "a".
    for (const auto& [name, value] : fragment.queryItems(QUrl::FullyEncoded)) {
        if (!parameters.hasQueryItem(name)) {
            parameters.addQueryItem(name, value);
        }
    }
    return parameters;
}

QString SsoBridgeUrls::withoutFormPost(const QString& loginUrl)
{
    static const QString kFormPost = QStringLiteral("&response_mode=form_post");
    QString url = loginUrl;
    const qsizetype at = url.indexOf(kFormPost);
    if (at >= 0) {
        url.remove(at, kFormPost.size());
    }
    return url;
}

QString SsoBridgeUrls::formEncode(const QString& value)
{
    // Every character outside the unreserved set is percent-encoded first, then each space is
    // turned into "+": "a b+c" becomes "a%20b%2Bc" and then "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(value)).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

} // namespace vandrel::app_plugins
