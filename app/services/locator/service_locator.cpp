#include "app/services/locator/service_locator.h"

namespace vandrel::services {

ServiceLocator& ServiceLocator::instance()
{
    static ServiceLocator locator;
    return locator;
}

void ServiceLocator::reset()
{
    // Each service was built on those registered before it, so the later ones go first.
    while (!m_order.empty()) {
        m_services.erase(m_order.back());
        m_order.pop_back();
    }
    m_services.clear();
}

} // namespace vandrel::services
