#pragma once

#include "app/plugins/sso_bridge/open_id_credential.h"

#include <QString>

#include <optional>

namespace vandrel::app_plugins {

// The China identity service's relay page: its script posts the sign-in answer to the opener, and
// the screen reads the user token out of that message.
class RelayPage {
public:
    // The credential of the page body's first postMessage({...}, "*"), whose JSON may be escaped
    // inside a script string; none without a message, with invalid JSON or without "data"."token".
    static std::optional<OpenIdCredential> credentialFrom(const QString& body);

    // Undoes one level of backslash escaping: every run of backslashes followed by one more loses
    // that one, and each pair in the run becomes one.
    static QString unescapeOnce(const QString& text);
};

} // namespace vandrel::app_plugins
