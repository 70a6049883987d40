#pragma once

#include "app/screens/login/login_route.h"

class QWidget;

namespace vandrel::screens {

// The page of a login-chain destination; null when this build has no page for it yet.
QWidget* createLoginRoutePage(const LoginRoute& route);

} // namespace vandrel::screens
