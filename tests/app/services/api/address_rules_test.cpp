/*
 * Table tests for two static checks on text that comes from the service.
 * UrlConfigApi::archiveFileName puts a version into the download's file name only when it is
 * plain, as 4.31.5 or 4.31.5-beta_2 are. An absent or empty version, a path separator of either
 * kind, a double dot, a space or a newline falls back to the unversioned name.
 * RestfulSignApi::isLoadableAddress accepts https in any letter case and plain http only for
 * loopback hosts. It rejects http to other hosts and relative, schemeless, file, script, host-less
 * and empty addresses.
 */
#include "tests/support/qt_printers.h"

#include "app/services/api/restful_sign_api.h"
#include "app/services/api/url_config_api.h"

#include <gtest/gtest.h>

namespace vandrel::rest_test {
namespace {

using namespace services;

TEST(ArchiveFileNameTest, UsesOnlyAPlainVersionText)
{
    const std::vector<std::pair<std::optional<QString>, const char*>> cases = {
        { QStringLiteral("4.31.5"), "VandrelWindowsCapture_4.31.5.zip" },
        { QStringLiteral("4.31.5-beta_2"), "VandrelWindowsCapture_4.31.5-beta_2.zip" },
        { std::nullopt, "VandrelWindowsCapture.zip" },
        { QString(), "VandrelWindowsCapture.zip" },
        { QStringLiteral("../../.bashrc"), "VandrelWindowsCapture.zip" },
        { QStringLiteral("1..2"), "VandrelWindowsCapture.zip" },
        { QStringLiteral("4.31/evil"), "VandrelWindowsCapture.zip" },
        { QStringLiteral("4.31\\evil"), "VandrelWindowsCapture.zip" },
        { QStringLiteral("4 31"), "VandrelWindowsCapture.zip" },
        { QStringLiteral("4.31\n"), "VandrelWindowsCapture.zip" },
    };
    for (const auto& [version, expected] : cases) {
        EXPECT_EQ(UrlConfigApi::archiveFileName(version), QString::fromLatin1(expected))
            << version.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(SignedAddressTest, AcceptsHttpsAndLoopbackHttpOnly)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        { "https://storage.example.test/a/b.png?sig=1&exp=2", true },
        { "HTTPS://storage.example.test/a.png", true },
        { "http://127.0.0.1:47800/api/files/a.png", true },
        { "http://localhost/a.png", true },
        { "http://[::1]:8080/a.png", true },
        { "http://storage.example.test/a.png", false },
        { "/relative/path.png", false },
        { "storage.example.test/a.png", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "", false },
    };
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(RestfulSignApi::isLoadableAddress(QString::fromLatin1(address)), expected) << address;
    }
}

} // namespace
} // namespace vandrel::rest_test
