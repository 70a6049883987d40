#include "app/vandrel_app.h"

#include "app/services/config/app_config.h"
#include "app/services/locator/service_locator.h"

#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vandrel::app {

using namespace services;

VandrelApp::VandrelApp(std::shared_ptr<AppConfig> config)
    : m_config(std::move(config))
{
    registerServices(ServiceLocator::instance(), m_config);
}

void VandrelApp::registerServices(ServiceLocator& locator, std::shared_ptr<AppConfig> config)
{
    locator.registerSingleton<AppConfig>(config);
}

QWidget* VandrelApp::build()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("vandrel_app"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new engine::Navigator(root);
    layout->addWidget(navigator);
    engine::Navigator::setRoot(navigator);
    // The first page until the splash page lands.
    auto* first = new QLabel(QStringLiteral("Vandrel Capture"));
    first->setObjectName(QStringLiteral("splash_page"));
    first->setAlignment(Qt::AlignCenter);
    navigator->pushRoute(first);
    m_root = root;
    return root;
}

} // namespace vandrel::app
