#pragma once

#include <QString>

namespace vandrel::identity_tests {

// Signs in at localcloud's OpenID provider through its login form (implicit flow) and returns the ID
// token from the redirect's fragment; empty when the provider refused.
QString implicitIdToken(const QString& baseUrl, const QString& clientId, const QString& email, const QString& password);

} // namespace vandrel::identity_tests
