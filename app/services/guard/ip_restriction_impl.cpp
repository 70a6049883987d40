/*
 * Decides whether this client's address may use the service and opens the restriction dialog when
 * it may not. resume and each reconnection from the network monitor start check, which asks the
 * API with the current ID token. pause sets suspend and bumps the generation, so an answer already
 * on its way opens nothing. A shared alive flag lets a late answer see a destroyed guard.
 */
#include "app/services/guard/ip_restriction_impl.h"

#include "app/services/api/ip_restriction_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/guard/ip_restriction_dialog_presenter.h"

#include <QDebug>

namespace vandrel::services {

IpRestrictionImpl::IpRestrictionImpl(std::shared_ptr<AuthHandler> authHandler, std::shared_ptr<IpRestrictionApi> api,
    std::shared_ptr<NetworkMonitor> networkMonitor, std::shared_ptr<IpRestrictionDialogPresenter> presenter)
    : m_authHandler(std::move(authHandler))
    , m_api(std::move(api))
    , m_networkMonitor(std::move(networkMonitor))
    , m_presenter(std::move(presenter))
{
    // A disconnect does nothing; the task from check runs on its own without being awaited.
    m_networkListener = m_networkMonitor->addListener([this](bool connected) {
        if (connected) {
            check();
        }
    });
}

IpRestrictionImpl::~IpRestrictionImpl()
{
    *m_alive = false;
    m_networkMonitor->removeListener(m_networkListener);
}

void IpRestrictionImpl::initialize(QPointer<QObject> context)
{
    m_context = context;
    resume();
}

void IpRestrictionImpl::pause()
{
    m_status = IpRestrictionStatus::suspend;
    // The bump makes every check started before this pause drop its answer.
    ++m_generation;
}

void IpRestrictionImpl::resume()
{
    m_status = IpRestrictionStatus::detect;
    check();
}

bool IpRestrictionImpl::mayCheck() const
{
    // The three conditions are detect status, a signed-in ID token, and no dialog showing; a
    // missing presenter counts as not showing.
    return m_status == IpRestrictionStatus::detect && m_authHandler->getIdToken().has_value()
        && !(m_presenter && m_presenter->isShowing());
}

QCoro::Task<void> IpRestrictionImpl::check()
{
    if (!mayCheck()) {
        co_return;
    }
    const auto alive = m_alive;
    const auto generation = m_generation;
    // Dereferencing is sound here because mayCheck just found a token.
    const QString token = *m_authHandler->getIdToken();
    try {
        // An empty answer opens nothing. A thrown error is only logged; the guard keeps detecting
        // and tries again on the next reconnect or resume.
        const auto answer = co_await m_api->checkIpAccess(token);
        // The world may have moved on while the request ran: a pause (high-load mode, logout), a
        // sign-out, or a dialog opened by another answer. None of them should get a dialog now.
        if (!*alive || !answer || answer->allowed || generation != m_generation || !mayCheck() || !m_presenter) {
            co_return;
        }
        // The coroutine waits until the dialog closes; while it shows, mayCheck refuses new
        // checks.
        co_await m_presenter->show(m_context, answer->clientIP);
    } catch (const std::exception& e) {
        qWarning() << "IP check failed:" << e.what();
    }
}

} // namespace vandrel::services
