#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace vandrel::services {

class ServiceNotRegistered : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Process-wide registry of singletons keyed by their interface type. Registration happens once at
// start-up, in a fixed order; at exit (and in tests) reset releases them in the reverse order.
class ServiceLocator {
public:
    static ServiceLocator& instance();

    template <typename Interface> void registerSingleton(std::shared_ptr<Interface> service)
    {
        const std::type_index key(typeid(Interface));
        if (m_services.count(key) == 0) {
            m_order.push_back(key);
        }
        m_services[key] = std::move(service);
    }

    template <typename Interface> std::shared_ptr<Interface> get() const
    {
        const auto it = m_services.find(std::type_index(typeid(Interface)));
        if (it == m_services.end()) {
            throw ServiceNotRegistered(std::string("service not registered: ") + typeid(Interface).name());
        }
        return std::any_cast<std::shared_ptr<Interface>>(it->second);
    }

    template <typename Interface> bool isRegistered() const
    {
        return m_services.count(std::type_index(typeid(Interface))) != 0;
    }

    // Interface types in registration order (start-up order is part of the wiring's contract).
    const std::vector<std::type_index>& registrationOrder() const { return m_order; }
    bool empty() const { return m_services.empty(); }

    void reset();

private:
    std::map<std::type_index, std::any> m_services;
    std::vector<std::type_index> m_order;
};

// Shorthand used by screens and services: the registered implementation of an interface.
template <typename Interface> std::shared_ptr<Interface> locate()
{
    return ServiceLocator::instance().get<Interface>();
}

} // namespace vandrel::services
