#pragma once

#include "app/services/locator/service_locator.h"

#include <memory>

namespace vandrel::screens {

// A service taken from the service locator on first use and kept for the owner's lifetime, so a
// page can be built before every service is registered and tests can register fakes first.
template <typename T> class LazyService {
public:
    T* operator->() { return get().get(); }
    T& operator*() { return *get(); }
    const std::shared_ptr<T>& get()
    {
        if (!m_service) {
            m_service = services::locate<T>();
        }
        return m_service;
    }

private:
    std::shared_ptr<T> m_service;
};

} // namespace vandrel::screens
