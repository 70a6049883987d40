#pragma once

#include "tests/support/peers/node_peer.h"

#include <QString>

namespace vandrel::sso_tests {

// The certified OpenID provider of tests/peers (npm oidc-provider) on a free loopback port, with a
// confidential code-flow client and a public implicit-flow client for the given redirect address.
class OidcPeer {
public:
    explicit OidcPeer(const QString& redirectUri);

    bool isRunning() const { return m_running; }
    QString issuer() const;

    static const char* const kCodeClient;
    static const char* const kCodeSecret;
    static const char* const kImplicitClient;

    // A script for the provider's pages: fills its login form with the login name (any password
    // passes) or confirms its consent form; answers "login", "consent" or "none".
    static QString answerPageScript(const QString& login);

private:
    identity_tests::NodePeer m_peer;
    quint16 m_port = 0;
    bool m_running = false;
};

} // namespace vandrel::sso_tests
