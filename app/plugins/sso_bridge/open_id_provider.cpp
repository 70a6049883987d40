/*
 * Gives a provider's text form with its issuer and client id, leaving the secret out.
 */
#include "app/plugins/sso_bridge/open_id_provider.h"

namespace vandrel::app_plugins {

QString OpenIdProvider::toString() const
{
    return QStringLiteral("OpenIdProvider(type: code, issuer: %1, clientId: %2)").arg(issuer, clientId);
}

} // namespace vandrel::app_plugins
