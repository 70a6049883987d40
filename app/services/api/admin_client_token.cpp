/*
 * Reads the "adminClientToken" text entry from the configuration that AppConfig holds.
 */
#include "app/services/api/admin_client_token.h"

#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"

namespace vandrel::services {

QString adminClientToken(const AppConfig& config)
{
    return config.configuration().text("adminClientToken");
}

} // namespace vandrel::services
