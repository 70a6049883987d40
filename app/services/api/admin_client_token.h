#pragma once

#include <QString>

namespace vandrel::services {

class AppConfig;

// The admin host's client token, sent in the body of calls made without a user.
QString adminClientToken(const AppConfig& config);

} // namespace vandrel::services
