/*
 * Checks the error reports that ElasticCloudLogger sends through a fake log API. Each fixture
 * builds a logger from a fake auth handler, a fake log API that records every call, a ChinaProd
 * config, a 4000-unit message limit and a fixed environment, so the text header is known in
 * advance. The tests cover the fields and session token of a report, how an overlong message is
 * cut from its front, the names of the error types, and the live environment read from this
 * machine.
 */
#include "tests/support/fakes/fake_apis.h"
#include "tests/support/fakes/fake_auth_handler.h"

#include "app/services/config/app_config.h"
#include "app/services/logger/elastic_cloud_logger.h"
#include "tests/support/await_task.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

namespace vandrel::rest_test {
namespace {

using namespace services;

// Fixed values make every header byte predictable, so kHeader must change with them. Free space of
// 1610612736 bytes is 1536 MiB, and total space is 102400.5 MiB, which the header shows as 102401.
ElasticCloudLogger::Environment fixedEnvironment()
{
    ElasticCloudLogger::Environment environment;
    environment.version = QStringLiteral("4.31.4");
    environment.buildNumber = QStringLiteral("4031004");
    environment.computerName = QStringLiteral("DESK-7");
    environment.osVersion = QStringLiteral("10.0.22631");
    environment.freeBytes = 1610612736; // 1.5 GiB
    environment.totalBytes = 1024LL * 1024 * 1024 * 100 + 512 * 1024; // rounds up by half a megabyte
    environment.timeMs = 1700000000123;
    return environment;
}

struct LoggerFixture {
    std::shared_ptr<test_support::FakeAuthHandler> auth = std::make_shared<test_support::FakeAuthHandler>();
    std::shared_ptr<FakeLogApi> logApi = std::make_shared<FakeLogApi>();
    // The 4000 is the limit the truncation cases count against. The header is not part of that
    // count, as the expected messages show.
    ElasticCloudLogger logger { auth, logApi, std::make_shared<AppConfig>(QStringLiteral("ChinaProd")), 4000,
        &fixedEnvironment };
};

// The blank line ends the header, and the message, possibly empty, follows it directly.
const QString kHeader = QStringLiteral("AppFlavor: ChinaProd\n"
                                       "AppVersion: 4.31.4(4031004)\n"
                                       "DeviceName: DESK-7\n"
                                       "DeviceOsType: windows\n"
                                       "DeviceOsVersion: 10.0.22631\n"
                                       "DeviceVolume: 1536/102401\n"
                                       "DeviceTime: 1700000000123\n"
                                       "\n");

TEST(ElasticCloudLoggerTest, SendsHeaderAndMessageWithTheSessionTokenOnlyWhenSignedIn)
{
    LoggerFixture f;
    // Signed out and with the fake API's initial answer, the call reports true. The next call sets
    // the answer to false, which shows the result is the API's answer passed through.
    EXPECT_EQ(
        awaitTask(f.logger.addErrorLog(QStringLiteral("x"), CloudLoggerErrorType::uploadVideo), "addErrorLog"), true);
    f.auth->signedIn = true;
    f.auth->token = QStringLiteral("id-token");
    f.logApi->answer = false;
    // A null message still sends a report, holding the header alone.
    EXPECT_EQ(awaitTask(f.logger.addErrorLog(std::nullopt, CloudLoggerErrorType::editVideo), "addErrorLog"), false);

    ASSERT_EQ(f.logApi->calls.size(), 2u);
    const auto& signedOut = f.logApi->calls[0];
    EXPECT_EQ(signedOut.device, QStringLiteral("windows"));
    EXPECT_EQ(signedOut.location, QStringLiteral("Capture"));
    EXPECT_EQ(signedOut.level, QStringLiteral("error"));
    EXPECT_EQ(signedOut.type, QStringLiteral("uploadVideo"));
    EXPECT_EQ(signedOut.message, kHeader + QStringLiteral("x"));
    // Without sign-in no token is attached at all, not even an empty one.
    EXPECT_FALSE(signedOut.userToken);

    const auto& signedIn = f.logApi->calls[1];
    EXPECT_EQ(signedIn.message, kHeader);
    EXPECT_EQ(signedIn.userToken, QStringLiteral("id-token"));
}

TEST(ElasticCloudLoggerTest, KeepsTheLastCharactersWithoutSplittingASurrogatePair)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x8E\xA5"); // one character, two UTF-16 units
    ASSERT_EQ(pair.size(), 2);
    struct Case {
        const char* name;
        QString message;
        QString expected;
    };
    const QString body3999(3999, QLatin1Char('b'));
    // Worked sizes: the third case is 2+2+3999 = 4003 units, so the last 4000 start on the low
    // half of the pair, which is dropped, leaving 3999. The fourth is 1+2+3998 = 4001, so the cut
    // falls before the pair and all 4000 units are kept.
    const std::vector<Case> cases = {
        { "exactly the limit", QString(4000, QLatin1Char('a')), QString(4000, QLatin1Char('a')) },
        { "one over drops the first", QStringLiteral("z") + QString(4000, QLatin1Char('a')),
            QString(4000, QLatin1Char('a')) },
        { "cut inside a pair drops its half", QStringLiteral("zz") + pair + body3999, body3999 },
        { "cut before a pair keeps it", QStringLiteral("z") + pair + QString(3998, QLatin1Char('b')),
            pair + QString(3998, QLatin1Char('b')) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case makes calls[0] always this case's report.
        LoggerFixture f;
        awaitTask(f.logger.addErrorLog(c.message, CloudLoggerErrorType::probeDuration), "addErrorLog");
        ASSERT_EQ(f.logApi->calls.size(), 1u);
        EXPECT_EQ(f.logApi->calls[0].message, kHeader + c.expected);
    }
}

TEST(ElasticCloudLoggerTest, TypeNamesAreTheMemberNames)
{
    const std::vector<std::pair<CloudLoggerErrorType, const char*>> cases = {
        { CloudLoggerErrorType::probeDuration, "probeDuration" },
        { CloudLoggerErrorType::transcodeVideo, "transcodeVideo" },
        { CloudLoggerErrorType::uploadVideo, "uploadVideo" },
        { CloudLoggerErrorType::createThumbnails, "createThumbnails" },
        { CloudLoggerErrorType::editVideo, "editVideo" },
        { CloudLoggerErrorType::recordVideo, "recordVideo" },
        { CloudLoggerErrorType::ssoImplicitSignInWithCustomToken, "ssoImplicitSignInWithCustomToken" },
        { CloudLoggerErrorType::ssoCodeFlowSignInWithCustomToken, "ssoCodeFlowSignInWithCustomToken" },
        { CloudLoggerErrorType::ssoCodeFlowSignInWithOAuthCridential, "ssoCodeFlowSignInWithOAuthCridential" },
        { CloudLoggerErrorType::ssoAuthingSignInWithUserToken, "ssoAuthingSignInWithUserToken" },
    };
    for (const auto& [type, name] : cases) {
        EXPECT_EQ(cloudLoggerErrorTypeName(type), QString::fromLatin1(name));
    }
}

TEST(ElasticCloudLoggerTest, PlatformEnvironmentDescribesThisMachine)
{
    const auto environment = ElasticCloudLogger::platformEnvironment();
    EXPECT_FALSE(environment.computerName.isEmpty());
    EXPECT_FALSE(environment.osVersion.isEmpty());
    EXPECT_GT(environment.totalBytes, 0);
    EXPECT_GE(environment.totalBytes, environment.freeBytes);
    // The time is read live, so it only needs to be within a minute of now.
    EXPECT_NEAR(
        static_cast<double>(environment.timeMs), static_cast<double>(QDateTime::currentMSecsSinceEpoch()), 60000.0);
}

} // namespace
} // namespace vandrel::rest_test
