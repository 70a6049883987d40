#pragma once

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace vandrel::app_plugins {

// How the single sign-on tells the addresses it watches from every other page the provider shows.
class SsoBridgeUrls {
public:
    enum class Kind {
        other,
        // The configured redirect address: same scheme, host, port and path.
        redirect,
        // Text that begins like the redirect address but is another place ("https://host.evil.example"
        // for "https://host"): somebody is posing as the application.
        lookAlikeRedirect,
        // The identity service's relay page, on https (http only on loopback) at the configured domain
        // or one of its subdomains, in the main frame.
        relay,
        // A relay-page path anywhere else.
        foreignRelay,
    };

    static Kind classify(const QUrl& url, bool isMainFrame, const QUrl& redirectUri, const QString& relayDomain);

    // The redirect's parameters, from its query and from its fragment (the implicit flow answers there).
    static QUrlQuery redirectParameters(const QUrl& url);

    // The login URL with its first "&response_mode=form_post" removed: the answer must come back as a
    // navigation this screen can see.
    static QString withoutFormPost(const QString& loginUrl);

    // Form-style query encoding: a space becomes "+".
    static QString formEncode(const QString& value);

    // Whether the address is https, or http on a loopback host.
    static bool isSecureOrLoopback(const QUrl& url);

    static const QString kRelayPath;
};

} // namespace vandrel::app_plugins
