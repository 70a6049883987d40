/*
 * Checks the service-layer JSON model types: decoding with fromJson, writing back with toJson, and
 * equality. Each test builds JSON, decodes it, and compares fields or dumped text, and malformed
 * input is expected to throw DecodeError. Several tests pin the key order of written JSON. They
 * also pin the difference between toJson(), which leaves out absent optional fields, and
 * toJson(false), which writes them as null. Small checks at the end cover the UpdateProgress
 * factories and the ApiStatus text form.
 */
#include "app/services/model/access_ip_result.h"
#include "app/services/model/api_status.h"
#include "app/services/model/check_idp_result.h"
#include "app/services/model/update_progress.h"
#include "app/services/model/vandrel_organization_setting.h"
#include "app/services/model/vandrel_user.h"
#include "app/services/model/vandrel_workspace_group.h"
#include "app/services/model/workflow_language.h"

#include <gtest/gtest.h>

#include <concepts>

using namespace vandrel::services;

namespace {

// A complete, valid profile used as the baseline. Each decode-table case starts from a fresh copy
// and alters one field, so a failure points at that field alone.
Json profile()
{
    return Json::parse(R"({"id": "u1", "displayName": "Ann", "email": "ann@example.com", "organization": "org1",
        "organizationInfo": {"id": "org1", "generation": "g1", "name": "Org"}, "avatar": "gs://a/b.png",
        "role": "editor"})");
}

TEST(VandrelUser, DecodesAndWritesInDeclarationOrder)
{
    const auto user = VandrelUser::fromJson(profile());
    EXPECT_EQ(user.organizationInfo.name, QStringLiteral("Org"));
    EXPECT_EQ(user.avatar, QStringLiteral("gs://a/b.png"));
    // Round trip: writing the decoded user gives back JSON equal to the input, so no field is
    // dropped, renamed or retyped.
    EXPECT_EQ(user.toJson(), profile());
    std::vector<std::string> keys;
    const auto written = user.toJson();
    // items() walks the written object in stored order, so the collected keys show the order
    // toJson produced. The expectation is the declaration order, not an alphabetical one.
    for (const auto& item : written.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "id", "displayName", "email", "organization", "organizationInfo", "avatar", "role" }));
}

// change mutates a copy of the baseline, and decodes says whether fromJson is expected to succeed
// on the result.
struct ProfileCase {
    const char* name;
    std::function<void(Json&)> change;
    bool decodes;
};

TEST(VandrelUser, DecodeTable)
{
    // Only avatar may be missing or null. A missing or wrongly typed required field, or a
    // malformed nested organizationInfo, must throw. A numeric avatar also throws, so optional
    // means absent or null, never any type.
    const ProfileCase cases[] = {
        { "avatar missing", [](Json& j) { j.erase("avatar"); }, true },
        { "avatar null", [](Json& j) { j["avatar"] = nullptr; }, true },
        { "role missing", [](Json& j) { j.erase("role"); }, false },
        { "role a number", [](Json& j) { j["role"] = 2; }, false },
        { "organisation info not an object", [](Json& j) { j["organizationInfo"] = "org1"; }, false },
        { "organisation name missing", [](Json& j) { j["organizationInfo"].erase("name"); }, false },
        { "avatar a number", [](Json& j) { j["avatar"] = 1; }, false },
    };
    for (const auto& c : cases) {
        auto json = profile();
        c.change(json);
        // Every decoding case leaves avatar empty. toJson() then omits the key, while
        // toJson(false) writes it as null.
        if (c.decodes) {
            const auto user = VandrelUser::fromJson(json);
            EXPECT_FALSE(user.avatar.has_value()) << c.name;
            EXPECT_FALSE(user.toJson().contains("avatar")) << c.name;
            EXPECT_TRUE(user.toJson(false)["avatar"].is_null()) << c.name;
        } else {
            EXPECT_THROW(VandrelUser::fromJson(json), DecodeError) << c.name;
        }
    }
    // A top-level array instead of an object is rejected as well.
    EXPECT_THROW(VandrelUser::fromJson(Json::array()), DecodeError);
}

TEST(VandrelOrganizationSetting, DecodeTable)
{
    struct Case {
        const char* json;
        bool decodes;
        bool hasPermissions;
        // Expected autoLogoutTimeout, checked only when customizedPermissions decoded.
        std::optional<int> timeout;
    };
    // The timeout arrives as a string. "15" becomes 15, and "abc" still decodes but yields no
    // timeout. A permissions object holding only a numeric timeout fails, as do a string
    // allowAutoLogout, a numeric customFeatures flag and an array in place of the permissions
    // object.
    const Case cases[] = {
        { R"({"employeeIdLogin": true})", true, false, std::nullopt },
        { R"({"customizedPermissions": {"allowAutoLogout": true, "autoLogoutTimeout": "15"}})", true, true, 15 },
        { R"({"customizedPermissions": {"allowAutoLogout": true, "autoLogoutTimeout": "abc"}})", true, true,
            std::nullopt },
        { R"({"customizedPermissions": {"allowAutoLogout": true}})", true, true, std::nullopt },
        { R"({"customizedPermissions": {"autoLogoutTimeout": 15}})", false, false, std::nullopt },
        { R"({"customizedPermissions": {"allowAutoLogout": "yes"}})", false, false, std::nullopt },
        { R"({"customFeatures": {"enableQuiz": 1}})", false, false, std::nullopt },
        { R"({"customizedPermissions": []})", false, false, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto json = Json::parse(c.json);
        // Failing cases stop here, since there is no setting to inspect.
        if (!c.decodes) {
            EXPECT_THROW(VandrelOrganizationSetting::fromJson(json), DecodeError) << c.json;
            continue;
        }
        const auto setting = VandrelOrganizationSetting::fromJson(json);
        EXPECT_EQ(setting.customizedPermissions.has_value(), c.hasPermissions) << c.json;
        if (setting.customizedPermissions) {
            EXPECT_EQ(setting.customizedPermissions->autoLogoutTimeout, c.timeout) << c.json;
        }
    }
}

TEST(VandrelOrganizationSetting, WritesTheTimeoutAsAnInteger)
{
    const auto setting = VandrelOrganizationSetting::fromJson(Json::parse(
        R"({"customFeatures": {"enableQuiz": true, "maven": false},
            "customizedPermissions": {"allowAutoLogout": true, "autoLogoutTimeout": "15"}})"));
    // Two rules show in the dump. The timeout read from the string "15" is written as the integer
    // 15. The customFeatures keys come out maven first, the reverse of the input, so the written
    // order is fixed by the type and not by the input.
    EXPECT_EQ(setting.toJson().dump(),
        R"({"customFeatures":{"maven":false,"enableQuiz":true},)"
        R"("customizedPermissions":{"allowAutoLogout":true,"autoLogoutTimeout":15}})");
    // employeeIdLogin was absent, so only the toJson(false) form carries it, as null.
    EXPECT_EQ(setting.toJson(false)["employeeIdLogin"], nullptr);
}

TEST(VandrelWorkspace, EqualityByIdOnly)
{
    const auto group = VandrelWorkspaceGroup::fromJson(Json::parse(
        R"({"id": "g1", "name": "Global", "workspaces": [{"id": "w1", "name": "General", "private": false},
                                                        {"id": "w2", "name": "Mine", "private": true}]})"));
    ASSERT_EQ(group.workspaces.size(), 2);
    EXPECT_TRUE(group.workspaces[1].private_);
    // Same id with a different name and private flag still compares equal, so workspace equality
    // looks at id only.
    EXPECT_EQ(group.workspaces[0], (VandrelWorkspace { "w1", "Renamed", true }));
    EXPECT_NE(group.workspaces[0], group.workspaces[1]);
    // Group equality likewise ignores the name and the workspace list.
    EXPECT_EQ(group, (VandrelWorkspaceGroup { "g1", "Other", {} }));
    // A workspace and a group are different kinds of thing, whatever their ids.
    static_assert(!std::equality_comparable_with<VandrelWorkspace, VandrelWorkspaceGroup>);

    // workspaces is required, and a workspace lacking private fails the whole group.
    EXPECT_THROW(VandrelWorkspaceGroup::fromJson(Json::parse(R"({"id": "g", "name": "n"})")), DecodeError);
    EXPECT_THROW(VandrelWorkspaceGroup::fromJson(
                     Json::parse(R"({"id": "g", "name": "n", "workspaces": [{"id": "w", "name": "x"}]})")),
        DecodeError);
}

TEST(WorkflowLanguage, WithoutNameWritesOnlyId)
{
    // An absent name is left out of the output rather than written as null.
    EXPECT_EQ(WorkflowLanguage({ "en-us", std::nullopt }).toJson().dump(), R"({"id":"en-us"})");
    EXPECT_EQ(WorkflowLanguage({ "en-us", "English" }).toJson().dump(), R"({"id":"en-us","name":"English"})");
    // Languages compare equal by id even when only one has a name.
    EXPECT_EQ(WorkflowLanguage({ "en-us", "English" }), WorkflowLanguage({ "en-us", std::nullopt }));
}

TEST(CheckIdpResult, KeyOrderAndSsoOnlyDefault)
{
    // loginUrl and ssoLoginOnly start empty, and isSsoLoginOnly treats an empty flag as false.
    CheckIdpResult result { CheckIdpGrantType::OAuthCodeFlow, "p1", std::nullopt, std::nullopt };
    EXPECT_FALSE(result.isSsoLoginOnly());
    // The written key order (providerId, loginUrl, grantType, ssoLoginOnly) differs from the
    // aggregate's initialiser order, which puts the grant type first.
    EXPECT_EQ(result.toJson().dump(), R"({"providerId":"p1","grantType":"OAuthCodeFlow"})");
    EXPECT_EQ(result.toJson(false).dump(),
        R"({"providerId":"p1","loginUrl":null,"grantType":"OAuthCodeFlow","ssoLoginOnly":null})");
    result.ssoLoginOnly = true;
    EXPECT_TRUE(result.isSsoLoginOnly());
}

TEST(AccessIpResult, Decodes)
{
    const auto result = AccessIpResult::fromJson(Json::parse(R"({"allowed": false, "clientIP": "10.1.2.3"})"));
    EXPECT_FALSE(result.allowed);
    EXPECT_EQ(result.clientIP, QStringLiteral("10.1.2.3"));
    // allowed must be a JSON boolean, so the string "no" throws instead of being read as false.
    EXPECT_THROW(AccessIpResult::fromJson(Json::parse(R"({"allowed": "no", "clientIP": "x"})")), DecodeError);
}

TEST(UpdateProgress, Factories)
{
    EXPECT_EQ(UpdateProgress::prepare().status, UpdateStatus::prepare);
    const auto download = UpdateProgress::downloadFile(5, 10);
    EXPECT_EQ(download.status, UpdateStatus::downloadFile);
    EXPECT_EQ(download.received, 5);
    EXPECT_EQ(download.total, 10);
    EXPECT_FALSE(download.error.has_value());
    // errorOf keeps the url and the error's code, and reports received as 0.
    const auto error = UpdateProgress::errorOf("https://x/app.zip", { 801, "failed" });
    EXPECT_EQ(error.status, UpdateStatus::error);
    EXPECT_EQ(error.received, 0);
    EXPECT_EQ(error.error->code, 801);
    EXPECT_EQ(error.url, QStringLiteral("https://x/app.zip"));
    EXPECT_EQ(UpdateProgress::openFile().status, UpdateStatus::openFile);
}

TEST(ApiStatus, TextForm)
{
    // The text form lists the fields in order, with enum values qualified by their type names.
    EXPECT_EQ((ApiStatus { VandrelApi::public_, true, ApiScanStatus::done }).toString(),
        QStringLiteral("ApiStatus(VandrelApi.public, true, ApiScanStatus.done)"));
}

} // namespace
