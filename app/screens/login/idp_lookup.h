#pragma once

#include "app/services/api/auth_api.h"

#include <QCoroTask>

#include <optional>

namespace vandrel::screens {

// An identity-provider lookup as the login pages read it: the service's answer (none when the
// address has no provider or the answer made no sense), or that the service could not be reached.
struct IdpLookup {
    std::optional<services::CheckIdpResult> result;
    bool serviceUnreachable = false;
};

QCoro::Task<IdpLookup> lookUpIdp(QCoro::Task<std::optional<services::CheckIdpResult>> lookup);

} // namespace vandrel::screens
