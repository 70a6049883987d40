#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace vandrel::services {
class AppConfig;
class ServiceLocator;
} // namespace vandrel::services

namespace vandrel::app {

// The root view: registers every service on construction and builds the application root.
class VandrelApp {
public:
    explicit VandrelApp(std::shared_ptr<services::AppConfig> config);

    // The services in their start-up order; each takes what it needs from those before it.
    static void registerServices(services::ServiceLocator& locator, std::shared_ptr<services::AppConfig> config);

    // The application root, showing the first page.
    QWidget* build();

private:
    std::shared_ptr<services::AppConfig> m_config;
    QPointer<QWidget> m_root;
};

} // namespace vandrel::app
