/*
 * Holds the IP page's logic. start launches a one-time lookup of the gallery permission and stores
 * its answer. refresh asks the IP API again, using the current ID token.
 */
#include "app/screens/guard/ip_restriction_dialog_state.h"

#include "app/screens/home/home_routes.h"
#include "app/services/api/ip_restriction_api.h"
#include "app/services/auth/auth_handler.h"

#include <QPointer>

namespace vandrel::screens {

IpRestrictionDialogState::IpRestrictionDialogState(QObject* parent)
    : QObject(parent)
{
}

void IpRestrictionDialogState::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    // The state is passed in as a guarded pointer, so a state destroyed during the await is never
    // written to.
    [](QPointer<IpRestrictionDialogState> self) -> QCoro::Task<void> {
        const bool permission = co_await home_routes::havePermissionToSaveGallery();
        if (self) {
            self->m_galleryPermission = permission;
            emit self->changed();
        }
    }(this);
}

QCoro::Task<bool> IpRestrictionDialogState::refresh()
{
    const auto token = m_authHandler->getIdToken();
    // No token means no signed-in session, so the page may close without asking the API.
    if (!token) {
        co_return true;
    }
    // The client publishes the answer to home, settings and the create page as well.
    auto api = m_ipRestrictionApi.get();
    const auto result = co_await api->checkIpAccess(*token);
    // A missing result keeps the page open, and so does any answer other than allowed.
    co_return result && result->allowed == true;
}

} // namespace vandrel::screens
