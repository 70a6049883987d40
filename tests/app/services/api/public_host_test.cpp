/*
 * Checks, against the shared localcloud, the clients that read the public settings and dictionary
 * documents, download the update archive and probe each host's status path. patchSettings hands
 * the localcloud a patch for the settings document, so a test can break one field at a time;
 * cloud().reset() before each case brings back the seeded documents. Most cases expect a malformed
 * document, a refused status or a stalled host to end in no value. The download cases also check
 * that nothing is left on disk, looking under a fresh TempHome created for each case.
 */
#include "tests/app/services/api/localcloud_suite.h"

#include "app/services/api/api_scanner.h"
#include "app/services/api/url_config_api.h"
#include "tests/support/await_task.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>

using vandrel::test_support::awaitTask;

namespace vandrel::rest_test {
namespace {

using namespace services;
using namespace std::chrono_literals;

class PublicHostTest : public LocalcloudSuite {
protected:
    // Patches only vn-settings.json inside the seed's documents; the cases pass null for a field
    // they describe as missing.
    static void patchSettings(const Json& patch)
    {
        cloud().patchSeed(Json { { "documents", Json { { "vn-settings.json", patch } } } });
    }
};

TEST_F(PublicHostTest, InputLanguagesAndDictionaryKeepDocumentOrder)
{
    UrlConfigApi api(config());
    const auto codes = awaitTask(api.getInputLanguageCodeList(), "getInputLanguageCodeList");
    ASSERT_TRUE(codes);
    // The codes keep the document's order instead of being sorted: zh-tw still comes before zh-cn.
    EXPECT_EQ(*codes, (QStringList { "en-us", "zh-tw", "zh-cn", "ja-jp", "de-de", "fr-fr" }));

    const auto dictionary = awaitTask(api.getLanguageDictionary(), "getLanguageDictionary");
    ASSERT_TRUE(dictionary);
    QStringList keys;
    // entries() is walked in order, and the expected keys show the dictionary keeps the document's
    // order, not an alphabetical one.
    for (const auto& [key, names] : dictionary->entries()) {
        keys.append(key);
    }
    EXPECT_EQ(keys, (QStringList { "en-us", "zh-tw", "zh-cn", "ja-jp" }));
    const auto* english = dictionary->find(QStringLiteral("en-us"));
    ASSERT_NE(english, nullptr);
    // at(1) is the second pair of the English entry, so the names within an entry keep document
    // order too.
    EXPECT_EQ(english->at(1), std::make_pair(QStringLiteral("zh-tw"), QStringLiteral("Chinese (Traditional)")));

    // Two fetches, one per call: nothing is kept between calls.
    EXPECT_EQ(cloud().receivedRequests(QStringLiteral("/public/vn-")).size(), 2u);
}

TEST_F(PublicHostTest, MalformedDocumentsGiveNull)
{
    UrlConfigApi api(config());
    struct Case {
        const char* name;
        Json patch;
    };
    // Each patch gives one field the wrong type: a number inside the language list, or the minimum
    // number as text. Both must give no value, never a partial list or a converted number.
    const std::vector<Case> cases = {
        { "language not a text", Json { { "capture", Json { { "inputLang", Json::array({ "en-us", 3 }) } } } } },
        { "minimum number as text",
            Json { { "capture",
                Json { { "versions", Json { { "windows", Json { { "minimum-number", "4031000" } } } } } } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        patchSettings(c.patch);
        // The patch itself decides which reader to call.
        if (c.patch["capture"].contains("inputLang")) {
            EXPECT_FALSE(awaitTask(api.getInputLanguageCodeList(), "getInputLanguageCodeList"));
        } else {
            EXPECT_FALSE(awaitTask(api.getMinimumVersionNumber(), "getMinimumVersionNumber"));
        }
    }
    cloud().reset();
    // After a reset the seeded settings hold this value as an integer, so the same call succeeds.
    EXPECT_EQ(awaitTask(api.getMinimumVersionNumber(), "getMinimumVersionNumber"), 4031000);

    cloud().reset();
    // A dictionary entry shaped unlike the seeded one makes the whole dictionary read as no value.
    cloud().patchSeed(Json { { "documents",
        Json { { "vn-dictionary.json", Json { { "en-us", Json { { "languageCode", "English" } } } } } } } });
    EXPECT_FALSE(awaitTask(api.getLanguageDictionary(), "getLanguageDictionary"));

    cloud().reset();
    // A 404 on the settings document fails both readers, since both fetch that same document.
    fault(Json { { "path", "/public/vn-settings.json" }, { "status", 404 }, { "body", "{}" } });
    EXPECT_FALSE(awaitTask(api.getInputLanguageCodeList(), "getInputLanguageCodeList"));
    EXPECT_FALSE(awaitTask(api.getMinimumVersionNumber(), "getMinimumVersionNumber"));
}

TEST_F(PublicHostTest, AiLanguageListsWithTestLanguagesOnlyInDev)
{
    struct Case {
        const char* name;
        const char* flavor;
        Json patch;
        std::optional<std::pair<QStringList, QStringList>> expected;
    };
    // Dev flavours add the qa test languages to each list (ja-jp for sop, de-de for summary),
    // while Prod returns the plain lists. Removing testLang is harmless in Prod but fails
    // ChinaDev, and a missing quiz or a lang that is not a list fails any flavour.
    const std::vector<Case> cases = {
        { "Dev adds test languages", "GlobalDev", Json::object(),
            std::pair {
                QStringList { "en-us", "zh-tw", "zh-cn", "ja-jp" }, QStringList { "en-us", "zh-cn", "de-de" } } },
        { "Prod ignores them", "GlobalProd", Json::object(),
            std::pair { QStringList { "en-us", "zh-tw", "zh-cn" }, QStringList { "en-us", "zh-cn" } } },
        { "Prod without test languages", "ChinaProd",
            Json { { "ai", Json { { "qa", Json { { "testLang", nullptr } } } } } },
            std::pair { QStringList { "en-us", "zh-tw", "zh-cn" }, QStringList { "en-us", "zh-cn" } } },
        { "Dev needs every test list", "ChinaDev",
            Json { { "ai", Json { { "qa", Json { { "testLang", nullptr } } } } } }, std::nullopt },
        { "quiz missing", "GlobalProd", Json { { "ai", Json { { "quiz", nullptr } } } }, std::nullopt },
        { "lang not a list", "GlobalProd", Json { { "ai", Json { { "sop", Json { { "lang", "en-us" } } } } } },
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        patchSettings(c.patch);
        // The client is built per case, after patching and for that case's flavour, since the
        // flavour decides whether test languages are read.
        UrlConfigApi api(config(QString::fromLatin1(c.flavor)));
        const auto lists = awaitTask(api.getAiLanguageCodeList(), "getAiLanguageCodeList");
        ASSERT_EQ(lists.has_value(), c.expected.has_value());
        if (lists) {
            EXPECT_EQ(lists->sopLanguageCodes, c.expected->first);
            EXPECT_EQ(lists->summaryLanguageCodes, c.expected->second);
        }
    }
}

// Hidden files are listed too, so a leftover temporary or partial file would fail the equality
// checks.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(PublicHostTest, UpdateDownloadNamesTheArchiveAfterAPlainVersion)
{
    // The expected archive bytes come from the seed itself, so the comparison needs no separate
    // copy of the package.
    const QByteArray package
        = QByteArray::fromBase64(QByteArray::fromStdString(cloud().seed()["updatePackageBase64"].get<std::string>()));
    struct Case {
        const char* name;
        Json version;
        const char* fileName;
    };
    // A version that is missing, or that contains path separators, cannot choose the file name;
    // either one falls back to the bare archive name inside the folder.
    const std::vector<Case> cases = {
        { "with version", "4.31.0", "VandrelWindowsCapture_4.31.0.zip" },
        { "without version", nullptr, "VandrelWindowsCapture.zip" },
        { "version leaving the folder", "../../../outside", "VandrelWindowsCapture.zip" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempHome home;
        cloud().reset();
        patchSettings(Json { { "capture",
            Json { { "versions", Json { { "windows", Json { { "minimum-version", c.version } } } } } } } });
        UrlConfigApi api(config());
        qint64 lastReceived = -1;
        qint64 lastTotal = -1;
        // The callback keeps only the last progress values; at the end both must equal the
        // archive's size.
        const auto path = awaitTask(api.downloadMinimumVersion([&](qint64 received, qint64 total) {
            lastReceived = received;
            lastTotal = total;
        }),
            "downloadMinimumVersion");
        const QString folder = QDir(home.documents()).filePath(QStringLiteral("VandrelCapture"));
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, QDir(folder).filePath(QString::fromLatin1(c.fileName)));
        EXPECT_EQ(filesIn(folder), QStringList { QString::fromLatin1(c.fileName) });
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), package);
        EXPECT_EQ(lastReceived, package.size());
        EXPECT_EQ(lastTotal, package.size());
        // Nothing may land directly in the home folder, only in the capture folder under
        // documents.
        EXPECT_EQ(filesIn(home.path()), QStringList());
    }
    // The download address is the fixed archive path on the public host, whatever the version.
    EXPECT_EQ(UrlConfigApi(config()).downloadMinimumVersionUrl(),
        cloud().baseUrl() + QStringLiteral("/public/app/VandrelWindowsCapture.zip"));
}

// A download cut short must not pass for the archive: no file may be left for the shell to open.
TEST_F(PublicHostTest, FailedDownloadLeavesNoFile)
{
    struct Case {
        const char* name;
        Json scripted;
    };
    // A dropped connection, a 404 and a 203 carrying a short body all count as failures; a 2xx
    // status other than 200 is not enough.
    const std::vector<Case> cases = {
        { "connection dropped half way", Json { { "drop", true } } },
        { "not found", Json { { "status", 404 }, { "body", "{}" } } },
        { "accepted but not 200", Json { { "status", 203 }, { "body", "PK" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempHome home;
        cloud().reset();
        Json description = c.scripted;
        description["path"] = "/public/app/VandrelWindowsCapture.zip";
        fault(description);
        UrlConfigApi api(config());
        EXPECT_FALSE(awaitTask(api.downloadMinimumVersion({}), "downloadMinimumVersion"));
        EXPECT_EQ(filesIn(QDir(home.documents()).filePath(QStringLiteral("VandrelCapture"))), QStringList());
    }

    test_support::TempHome home;
    cloud().reset();
    fault(Json { { "path", "/public/app/VandrelWindowsCapture.zip" }, { "stallMs", 30000 } });
    // The 300 ms time-out ends the download long before the 30 s stall, and still no file may
    // remain.
    UrlConfigApi stalled(config(), 300ms);
    EXPECT_FALSE(awaitTask(stalled.downloadMinimumVersion({}), "downloadMinimumVersion"));
    EXPECT_EQ(filesIn(QDir(home.documents()).filePath(QStringLiteral("VandrelCapture"))), QStringList());
}

TEST_F(PublicHostTest, ScannerProbesEachKindsStatusPath)
{
    // Every kind must be reachable in both regions; the public host is probed at a different
    // status path in each region.
    for (const char* flavor : { "GlobalDev", "ChinaDev" }) {
        SCOPED_TRACE(flavor);
        cloud().reset();
        ApiScanner scanner(config(QString::fromLatin1(flavor)));
        for (const auto api :
            { VandrelApi::admin, VandrelApi::api, VandrelApi::matomo, VandrelApi::public_, VandrelApi::sign }) {
            const auto status = awaitTask(scanner.scan(api), "scan");
            EXPECT_EQ(status.api, api);
            EXPECT_TRUE(status.ok) << vandrelApiName(api).toStdString();
            EXPECT_EQ(status.status, ApiScanStatus::done);
        }
        const auto publicRequests = cloud().receivedRequests(QStringLiteral("/public"));
        ASSERT_EQ(publicRequests.size(), 1u);
        // ChinaDev probes a health document and GlobalDev the folder root, with exactly one public
        // request per flavour.
        EXPECT_EQ(
            publicRequests[0]["path"], std::string(flavor) == "ChinaDev" ? "/public/check_health.json" : "/public/");
    }

    cloud().reset();
    ApiScanner scanner(config());
    // A 204 on the admin status path is expected to fail the probe.
    fault(Json { { "path", "/admin/" }, { "status", 204 } });
    EXPECT_FALSE(awaitTask(scanner.scan(VandrelApi::admin), "scan").ok);

    // This fault stays in place until clearFaults, so the api probe stalls at the host.
    fault(Json { { "path", "/api/" }, { "stallMs", 30000 } });
    auto scanning = scanner.scan(VandrelApi::api);
    // Cancelled while the probe is at the host, not before it was sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud().receivedRequests(QStringLiteral("/api/")).empty(); }, 10000));
    // Cancelling ends the stalled scan with ok false but status done, so a cancelled probe reads
    // as a finished failure.
    scanner.cancel();
    const auto cancelled = awaitTask(std::move(scanning), "scan");
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.status, ApiScanStatus::done);
    // Cancelling with no scan running does nothing.
    scanner.cancel();
    cloud().clearFaults();
    // With the stall cleared, the same scanner succeeds again, so a cancel leaves it usable.
    EXPECT_TRUE(awaitTask(scanner.scan(VandrelApi::api), "scan").ok);
}

} // namespace
} // namespace vandrel::rest_test
