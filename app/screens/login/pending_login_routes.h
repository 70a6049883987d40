#pragma once

#include "app/services/model/check_idp_result.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace vandrel::screens {

// The login chain's destinations that come with the single-sign-on pages. Until they land the
// page factories give none, and the chain shows the error of a login method it cannot serve.
QWidget* createLoginSsoPage(const QString& email, const services::CheckIdpResult& idp);
QWidget* createLoginDomainPage();
QCoro::Task<> showTroubleshootingDialog(QWidget* context);

// The notice after an automatic logout.
QCoro::Task<> showSessionExpiredNotice(QWidget* context);

} // namespace vandrel::screens
