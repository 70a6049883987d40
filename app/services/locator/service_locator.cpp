#include "app/services/locator/service_locator.h"

namespace vandrel::services {

ServiceLocator& ServiceLocator::instance()
{
    static ServiceLocator locator;
    return locator;
}

void ServiceLocator::reset()
{
    m_services.clear();
    m_order.clear();
}

} // namespace vandrel::services
