#include "app/services/locator/service_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vandrel::services::ServiceLocator;

std::vector<std::string> g_released;

template <int N> struct Service {
    explicit Service(std::string name)
        : name(std::move(name))
    {
    }
    ~Service() { g_released.push_back(name); }
    std::string name;
};

// Each service is built on those registered before it, so it must go before them.
TEST(ServiceLocator, ResetReleasesTheLastRegisteredFirst)
{
    ServiceLocator locator;
    g_released.clear();
    locator.registerSingleton(std::make_shared<Service<1>>("store"));
    locator.registerSingleton(std::make_shared<Service<2>>("session"));
    locator.registerSingleton(std::make_shared<Service<3>>("queue"));
    // Registered again, a service keeps its place in the order.
    locator.registerSingleton(std::make_shared<Service<2>>("session again"));
    EXPECT_EQ(g_released, std::vector<std::string> { "session" });
    g_released.clear();

    locator.reset();
    EXPECT_EQ(g_released, (std::vector<std::string> { "queue", "session again", "store" }));
    EXPECT_TRUE(locator.empty());
}

} // namespace
