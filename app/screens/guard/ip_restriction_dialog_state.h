#pragma once

#include "app/views/common/lazy_service.h"

#include <QCoroTask>
#include <QObject>

namespace vandrel::services {
class AuthHandler;
class IpRestrictionApi;
} // namespace vandrel::services

namespace vandrel::screens {

// The IP-restriction page's logic: the gallery note and the re-check behind its one button.
class IpRestrictionDialogState : public QObject {
    Q_OBJECT
public:
    explicit IpRestrictionDialogState(QObject* parent = nullptr);

    // Asks for the gallery permission; once.
    void start();
    bool galleryPermission() const { return m_galleryPermission; }

    // Checks again; true when the page may close: the address is allowed now, or nobody is signed
    // in (there is no session to restrict). A refused or failed check keeps it open.
    QCoro::Task<bool> refresh();

signals:
    void changed();

private:
    LazyService<services::AuthHandler> m_authHandler;
    LazyService<services::IpRestrictionApi> m_ipRestrictionApi;
    bool m_galleryPermission = false;
    bool m_started = false;
};

} // namespace vandrel::screens
