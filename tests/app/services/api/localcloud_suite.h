#pragma once

#include "tests/support/localcloud_process.h"
#include "tests/support/qt_printers.h"

#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace vandrel::rest_test {

using Json = nlohmann::ordered_json;

// One localcloud for a whole suite, reset before each test.
class LocalcloudSuite : public testing::Test {
protected:
    static void SetUpTestSuite() { s_cloud = new test_support::LocalcloudProcess(); }
    static void TearDownTestSuite()
    {
        delete s_cloud;
        s_cloud = nullptr;
    }
    void SetUp() override { cloud().reset(); }

    static test_support::LocalcloudProcess& cloud() { return *s_cloud; }

    // A configuration of the flavour whose hosts point at this suite's localcloud. The Prod
    // flavours have no local hosts, so they borrow the Dev file of their region.
    static std::shared_ptr<services::AppConfig> config(const QString& flavor = QStringLiteral("GlobalDev"))
    {
        auto config = std::make_shared<services::AppConfig>(flavor);
        QString hosts = flavor;
        hosts.replace(QLatin1String("Prod"), QLatin1String("Dev"));
        config->setConfiguration(services::FlavorConfiguration::load(cloud().flavorConfigPath(hosts)));
        return config;
    }

    static QString editorToken() { return cloud().issueToken(cloud().editor().email); }

    // The one request received under a path; fails the test when there is not exactly one.
    static Json onlyRequest(const QString& path)
    {
        const auto requests = cloud().receivedRequests(path);
        EXPECT_EQ(requests.size(), 1u) << requests.dump(2);
        return requests.empty() ? Json::object() : requests.front();
    }

    static Json bodyOf(const Json& request)
    {
        return Json::parse(request.value("body", std::string("null")), nullptr, false);
    }

    // Header names are case-insensitive on the wire; the record keeps them as sent.
    static std::optional<std::string> header(const Json& request, const std::string& name)
    {
        for (const auto& [key, value] : request.at("headers").items()) {
            if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
                return value.get<std::string>();
            }
        }
        return std::nullopt;
    }

    static std::vector<std::string> keysOf(const Json& object)
    {
        std::vector<std::string> keys;
        for (auto it = object.begin(); it != object.end(); ++it) {
            keys.push_back(it.key());
        }
        return keys;
    }

    static void fault(Json description) { cloud().scriptFault(description); }

private:
    static inline test_support::LocalcloudProcess* s_cloud = nullptr;
};

} // namespace vandrel::rest_test
