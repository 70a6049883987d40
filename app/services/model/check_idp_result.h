#pragma once

#include "app/services/model/json_fields.h"

#include <optional>

namespace vandrel::services {

enum class CheckIdpGrantType { OAuthImplicit, OAuthCodeFlow, Authing };

QString checkIdpGrantTypeName(CheckIdpGrantType type);

// The identity-provider lookup's answer: which login path the user's organisation takes.
struct CheckIdpResult {
    CheckIdpGrantType grantType = CheckIdpGrantType::OAuthImplicit;
    // OIDC provider id (Global) or identity-service identifier (China).
    QString providerId;
    // Set for OAuthImplicit and Authing.
    std::optional<QString> loginUrl;
    std::optional<bool> ssoLoginOnly;

    bool isSsoLoginOnly() const { return ssoLoginOnly.value_or(false); }
    Json toJson(bool removeNull = true) const;
};

} // namespace vandrel::services
