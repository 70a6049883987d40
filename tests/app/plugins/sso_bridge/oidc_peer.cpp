/*
 * Starts the test OpenID provider script through a node peer on a free loopback port. It also
 * supplies the client names, the issuer address and a page script that the sign-on tests use. The
 * constructor passes the port and the redirect address to the script, and isRunning reports
 * whether the start succeeded.
 */
#include "tests/app/plugins/sso_bridge/oidc_peer.h"

namespace vandrel::sso_tests {

const char* const OidcPeer::kCodeClient = "vandrel-code-client";
const char* const OidcPeer::kCodeSecret = "vandrel-code-secret";
const char* const OidcPeer::kImplicitClient = "vandrel-implicit-client";

OidcPeer::OidcPeer(const QString& redirectUri)
    : m_port(identity_tests::freeLoopbackPort())
{
    // The result of start is kept in m_running, so a failed launch shows up through isRunning
    // instead of stopping construction.
    m_running = m_peer.start(QStringLiteral("oidc_peer.mjs"), { QString::number(m_port), redirectUri }, m_port, 30000);
}

QString OidcPeer::issuer() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString OidcPeer::answerPageScript(const QString& login)
{
    // The login name is inserted by arg into a single-quoted JavaScript string literal. The script
    // returns which form it acted on.
    return QStringLiteral(R"((function () {
  var login = document.querySelector('input[name=login]');
  if (login) {
    login.value = '%1';
    document.querySelector('input[name=password]').value = 'any-password';
    login.form.submit();
    return 'login';
  }
  var confirm = document.querySelector('button[type=submit]');
  if (confirm) { confirm.click(); return 'consent'; }
  return 'none';
})())")
        .arg(login);
}

} // namespace vandrel::sso_tests
