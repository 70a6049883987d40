/*
 * Awaits the given lookup and folds its outcome into an IdpLookup. An API exception marks the
 * service unreachable, and any other exception leaves no result.
 */
#include "app/screens/login/idp_lookup.h"

#include "app/services/api/vandrel_api.h"

namespace vandrel::screens {

QCoro::Task<IdpLookup> lookUpIdp(QCoro::Task<std::optional<services::CheckIdpResult>> lookup)
{
    IdpLookup found;
    try {
        found.result = co_await std::move(lookup);
    } catch (const services::VandrelApiException&) {
        found.serviceUnreachable = true;
    } catch (...) {
        found.result.reset();
    }
    co_return found;
}

} // namespace vandrel::screens
