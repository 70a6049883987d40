/*
 * Tests the three temporary repositories (profile, workspace groups, config) and AllRepository,
 * which runs them after a task-queue step. The Repositories fixture wires each repository to fakes
 * that share one Journal, so tests can check the order of API calls. A FakeLocalStorage map shows
 * what was persisted. Tests cover initialize answering false when signed out or when a fetch
 * fails, and the fallback rules for preferred items. They also cover which stored keys dispose
 * removes, and that a dispose during an outstanding fetch leaves every repository empty.
 */
#include "tests/support/fakes/fake_apis.h"
#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/fakes/fake_local_storage.h"

#include "app/services/repository/all_repository.h"
#include "app/services/repository/temporary_config_repository.h"
#include "app/services/repository/temporary_profile_repository.h"
#include "app/services/repository/temporary_workspace_group_repository.h"
#include "tests/support/await_task.h"

#include <QCoroTask>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

namespace vandrel::rest_test {
namespace {

using namespace services;
using test_support::FakeAuthHandler;
using test_support::FakeLocalStorage;

VandrelWorkspace workspace(const QString& id, const QString& name)
{
    // Test workspaces are all non-private, since no repository rule here depends on that flag.
    return VandrelWorkspace { id, name, false };
}

VandrelWorkspaceGroup group(const QString& id, const QString& name, QList<VandrelWorkspace> workspaces)
{
    return VandrelWorkspaceGroup { id, name, std::move(workspaces) };
}

// Members initialise in declaration order. The fakes come first, the repositories that take them
// next, and all last, because its lambdas and arguments use everything above.
struct Repositories {
    // Shared by the fake APIs and the task step, so calls records one ordered list across all of
    // them.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<FakeAuthHandler> auth = std::make_shared<FakeAuthHandler>();
    std::shared_ptr<FakeLocalStorage> storage = std::make_shared<FakeLocalStorage>();
    std::shared_ptr<FakeProfileApi> profileApi = std::make_shared<FakeProfileApi>(journal);
    std::shared_ptr<FakeWorkspaceGroupApi> groupApi = std::make_shared<FakeWorkspaceGroupApi>(journal);
    std::shared_ptr<FakeConfigApi> configApi = std::make_shared<FakeConfigApi>(journal);
    std::shared_ptr<TemporaryProfileRepository> profile
        = std::make_shared<TemporaryProfileRepository>(storage, auth, profileApi);
    std::shared_ptr<TemporaryWorkspaceGroupRepository> groups
        = std::make_shared<TemporaryWorkspaceGroupRepository>(auth, storage, groupApi);
    std::shared_ptr<TemporaryConfigRepository> config = std::make_shared<TemporaryConfigRepository>(storage, configApi);
    // What the task step answers. Setting it to false makes AllRepository stop before the profile
    // is fetched.
    bool taskQueueAnswer = true;
    // The first pair is the task step's initialise and dispose coroutines, which log "tasks" and
    // "tasks.dispose". The repositories follow. Initialisation runs profile, then config, then
    // groups, as the journal shows.
    AllRepository all { { [this]() -> QCoro::Task<bool> {
                             journal->calls.append(QStringLiteral("tasks"));
                             co_return taskQueueAnswer;
                         },
                            [this]() -> QCoro::Task<void> {
                                journal->calls.append(QStringLiteral("tasks.dispose"));
                                co_return;
                            } },
        profile, config, groups };

    Repositories()
    {
        // Every test starts signed in with a token, and tests flip signedIn to reach the
        // signed-out paths.
        auth->signedIn = true;
        auth->token = QStringLiteral("id-token");
    }
};

TEST(ProfileRepositoryTest, SwitchesComeFromTheStoreWithTheirDefaultsAndGoAtDispose)
{
    Repositories r;
    // A stored false overrides the save-gallery default, which is true.
    r.storage->m_values.insert(QStringLiteral("ProfileRepository_IsSaveGalleryEnable"), false);

    ASSERT_TRUE(awaitTask(r.profile->initialize(), "initialize"));
    // initialize fetches the profile with the auth handler's token.
    EXPECT_EQ(r.profileApi->tokens, QStringList { QStringLiteral("id-token") });
    EXPECT_EQ(r.profile->user()->id, QStringLiteral("user-1"));
    // With nothing stored, the defaults are high-load upload off and new video editor on.
    EXPECT_FALSE(r.profile->isHighLoadUploadEnable());
    EXPECT_FALSE(r.profile->isSaveGalleryEnable());
    EXPECT_TRUE(r.profile->isNewVideoEditorEnable());

    EXPECT_TRUE(awaitTask(r.profile->setHighLoadUploadEnable(true), "setHighLoadUploadEnable"));
    EXPECT_TRUE(awaitTask(r.profile->setNewVideoEditorEnable(false), "setNewVideoEditorEnable"));
    // The setters persist under ProfileRepository_ keys.
    EXPECT_EQ(r.storage->m_values.value(QStringLiteral("ProfileRepository_IsHighLoadUploadEnable")), true);
    EXPECT_EQ(r.storage->m_values.value(QStringLiteral("ProfileRepository_IsNewVideoEditorEnable")), false);

    awaitTask(r.profile->dispose(), "dispose");
    EXPECT_FALSE(r.profile->isInitialized());
    EXPECT_FALSE(r.profile->user());
    EXPECT_FALSE(r.profile->isHighLoadUploadEnable());
    // dispose clears the user and the switches, and removes every stored key, including the
    // pre-seeded save-gallery one.
    EXPECT_TRUE(r.storage->m_values.isEmpty());

    // The next sign-in starts from the defaults again.
    ASSERT_TRUE(awaitTask(r.profile->initialize(), "initialize"));
    EXPECT_FALSE(r.profile->isHighLoadUploadEnable());
    // Save gallery is back to true because its stored false was removed at dispose.
    EXPECT_TRUE(r.profile->isSaveGalleryEnable());
    EXPECT_TRUE(r.profile->isNewVideoEditorEnable());
}

TEST(ProfileRepositoryTest, StaysUninitialisedWhenSignedOutOrWithoutProfile)
{
    Repositories r;
    r.auth->signedIn = false;
    // Signed out, initialize answers false without calling the API.
    EXPECT_FALSE(awaitTask(r.profile->initialize(), "initialize"));
    EXPECT_TRUE(r.profileApi->tokens.isEmpty());

    r.auth->signedIn = true;
    // A missing user also answers false and leaves the repository uninitialised.
    r.profileApi->user.reset();
    EXPECT_FALSE(awaitTask(r.profile->initialize(), "initialize"));
    EXPECT_FALSE(r.profile->isInitialized());

    // A later attempt tries again.
    r.profileApi->user = sampleUser();
    EXPECT_TRUE(awaitTask(r.profile->initialize(), "initialize"));
}

struct PreferenceCase {
    const char* name;
    QList<VandrelWorkspaceGroup> groups;
    // Ids placed in storage before initialize. The expected fields are the ids the getters should
    // return, or none.
    std::optional<QString> storedGroup;
    std::optional<QString> storedWorkspace;
    std::optional<QString> expectedGroup;
    std::optional<QString> expectedWorkspace;
};

class PreferredWorkspaceTest : public testing::TestWithParam<PreferenceCase> { };

TEST_P(PreferredWorkspaceTest, FollowsStoredIdThenDefaultNameThenFirst)
{
    const auto& c = GetParam();
    Repositories r;
    r.groupApi->groups = c.groups;
    if (c.storedGroup) {
        r.storage->m_values.insert(QStringLiteral("WorkspaceGroupRepository_PreferWorkspaceGroupId"), *c.storedGroup);
    }
    if (c.storedWorkspace) {
        r.storage->m_values.insert(QStringLiteral("WorkspaceGroupRepository_PreferWorkspaceId"), *c.storedWorkspace);
    }
    ASSERT_TRUE(awaitTask(r.groups->initialize(), "initialize"));
    // Exactly one request, carrying the token, is made per initialize.
    EXPECT_EQ(r.groupApi->requests, QStringList { QStringLiteral("id-token/edit") });

    const auto preferredGroup = r.groups->getPreferWorkspaceGroup();
    const auto preferredWorkspace = r.groups->getPreferWorkspace();
    EXPECT_EQ(preferredGroup ? std::optional(preferredGroup->id) : std::nullopt, c.expectedGroup);
    EXPECT_EQ(preferredWorkspace ? std::optional(preferredWorkspace->id) : std::nullopt, c.expectedWorkspace);
}

// Alpha has a workspace named General, Empty has none, and Global is named Global. The cases need
// exactly these three shapes.
const QList<VandrelWorkspaceGroup> kGroups = {
    group("g-a", "Alpha", { workspace("w-a1", "Design"), workspace("w-a2", "General") }),
    group("g-e", "Empty", {}),
    group("g-g", "Global", { workspace("w-g1", "Ops"), workspace("w-g2", "Sales") }),
};

// The rule the cases trace: use the stored group if it exists and has workspaces, else the group
// named Global, else the first. Within that group, use the stored workspace, else the one named
// General, else the first. Global has no General, so w-g1, its first, is chosen. No groups gives
// no preference at all.
INSTANTIATE_TEST_SUITE_P(Cases, PreferredWorkspaceTest,
    testing::Values(PreferenceCase { "StoredIds", kGroups, QStringLiteral("g-a"), QStringLiteral("w-a1"),
                        QStringLiteral("g-a"), QStringLiteral("w-a1") },
        PreferenceCase { "StoredGroupGoneFallsToGlobal", kGroups, QStringLiteral("g-x"), std::nullopt,
            QStringLiteral("g-g"), QStringLiteral("w-g1") },
        PreferenceCase { "GroupWithoutWorkspacesIsNotOffered", kGroups, QStringLiteral("g-e"), std::nullopt,
            QStringLiteral("g-g"), QStringLiteral("w-g1") },
        PreferenceCase { "GeneralWorkspaceWhenStoredOneGone", kGroups, QStringLiteral("g-a"), QStringLiteral("w-x"),
            QStringLiteral("g-a"), QStringLiteral("w-a2") },
        PreferenceCase { "FirstGroupWithoutGlobal",
            { group("g-b", "Beta", { workspace("w-b", "Only") }), group("g-c", "Gamma", { workspace("w-c", "X") }) },
            std::nullopt, std::nullopt, QStringLiteral("g-b"), QStringLiteral("w-b") },
        PreferenceCase { "NoGroups", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt }),
    [](const testing::TestParamInfo<PreferenceCase>& info) { return info.param.name; });

TEST(WorkspaceGroupRepositoryTest, DropsEmptyGroupsAndForgetsOnlyTheWorkspaceAtDispose)
{
    Repositories r;
    r.groupApi->groups = kGroups;
    // Before initialize, setting a preference answers false and stores nothing.
    EXPECT_FALSE(awaitTask(r.groups->setPreferWorkspace(QStringLiteral("w-a1")), "setPreferWorkspace"));
    EXPECT_TRUE(r.storage->m_values.isEmpty());
    EXPECT_TRUE(r.groups->getWorkspaceGroupList().isEmpty());

    ASSERT_TRUE(awaitTask(r.groups->initialize(), "initialize"));
    QStringList names;
    for (const auto& g : r.groups->getWorkspaceGroupList()) {
        names.append(g.name);
    }
    // Empty was dropped because it has no workspaces.
    EXPECT_EQ(names, (QStringList { QStringLiteral("Alpha"), QStringLiteral("Global") }));

    EXPECT_TRUE(awaitTask(r.groups->setPreferWorkspaceGroup(QStringLiteral("g-a")), "setPreferWorkspaceGroup"));
    EXPECT_TRUE(awaitTask(r.groups->setPreferWorkspace(QStringLiteral("w-a1")), "setPreferWorkspace"));
    awaitTask(r.groups->dispose(), "dispose");
    EXPECT_TRUE(r.groups->getWorkspaceGroupList().isEmpty());
    EXPECT_FALSE(r.groups->getPreferWorkspaceGroup());
    // dispose removes only the stored workspace id, and the group id stays.
    EXPECT_EQ(
        r.storage->m_values.keys(), QStringList { QStringLiteral("WorkspaceGroupRepository_PreferWorkspaceGroupId") });

    // The group choice survives into the next sign-in; the workspace falls back to "General".
    ASSERT_TRUE(awaitTask(r.groups->initialize(), "initialize"));
    EXPECT_EQ(r.groups->getPreferWorkspaceGroup()->id, QStringLiteral("g-a"));
    // Trace: g-a is still stored and the workspace id is gone, so the General workspace w-a2 is
    // chosen over the first, w-a1.
    EXPECT_EQ(r.groups->getPreferWorkspace()->id, QStringLiteral("w-a2"));
}

TEST(WorkspaceGroupRepositoryTest, FailedFetchAnswersFalse)
{
    Repositories r;
    r.groupApi->groups.reset();
    // A failed fetch (no groups) answers false.
    EXPECT_FALSE(awaitTask(r.groups->initialize(), "initialize"));
    r.auth->signedIn = false;
    r.groupApi->groups = kGroups;
    // Signed out answers false without a request, so the count stays at one.
    EXPECT_FALSE(awaitTask(r.groups->initialize(), "initialize"));
    EXPECT_EQ(r.groupApi->requests.size(), 1);
}

// Builds a code-to-name list from UTF-8 literal pairs.
LanguageDictionary::Names names(std::initializer_list<std::pair<const char*, const char*>> list)
{
    LanguageDictionary::Names result;
    for (const auto& [code, name] : list) {
        result.emplace_back(QString::fromUtf8(code), QString::fromUtf8(name));
    }
    return result;
}

struct DictionaryCase {
    const char* name;
    std::vector<LanguageDictionary::Entry> entries;
    AppLocale locale;
    std::optional<QString> expectedName;
};

class DictionaryLocaleTest : public testing::TestWithParam<DictionaryCase> { };

TEST_P(DictionaryLocaleTest, NamesComeFromTheFirstMatchingKeyThenEnUsThenTheFirstEntry)
{
    const auto& c = GetParam();
    Repositories r;
    // One input code, fr-fr, so the list always has one entry. The dictionary maps locale keys to
    // names for codes.
    r.configApi->inputCodes = QStringList { QStringLiteral("fr-fr") };
    r.configApi->dictionary = LanguageDictionary(c.entries);
    ASSERT_TRUE(awaitTask(r.config->initialize(), "initialize"));
    const auto list = r.config->getWorkflowLanguageList(c.locale);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().name, c.expectedName);
}

// Trace: locale en takes the first key of that language, en-gb, even though en-us exists. For zh
// with country CN the zh-tw entry wins because it comes first, so the country does not choose
// between keys. No match falls to en-us, else to the first entry. EN-us does not match en, so
// ja-jp is used. A code missing from the chosen entry gets no name.
INSTANTIATE_TEST_SUITE_P(Cases, DictionaryLocaleTest,
    testing::Values(
        DictionaryCase { "FirstKeyOfTheLanguageWins",
            { { "en-gb", names({ { "fr-fr", "French (gb)" } }) }, { "en-us", names({ { "fr-fr", "French" } }) } },
            { "en", "" }, QStringLiteral("French (gb)") },
        DictionaryCase { "ChineseLocaleMatchesLowerCaseKey",
            { { "en-us", names({ { "fr-fr", "French" } }) }, { "zh-tw", names({ { "fr-fr", "法語" } }) },
                { "zh-cn", names({ { "fr-fr", "法语" } }) } },
            { "zh", "CN" }, QStringLiteral("法語") },
        DictionaryCase { "NoMatchUsesEnUs",
            { { "ja-jp", names({ { "fr-fr", "フランス語" } }) }, { "en-us", names({ { "fr-fr", "French" } }) } },
            { "ko", "" }, QStringLiteral("French") },
        DictionaryCase { "NoMatchNoEnUsUsesFirst",
            { { "ja-jp", names({ { "fr-fr", "フランス語" } }) }, { "en-gb", names({ { "fr-fr", "French" } }) } },
            { "ko", "" }, QStringLiteral("フランス語") },
        DictionaryCase { "MatchIsCaseSensitive",
            { { "ja-jp", names({ { "fr-fr", "Y" } }) }, { "EN-us", names({ { "fr-fr", "X" } }) } }, { "en", "" },
            QStringLiteral("Y") },
        DictionaryCase {
            "UnnamedCode", { { "en-us", names({ { "de-de", "German" } }) } }, { "en", "" }, std::nullopt }),
    [](const testing::TestParamInfo<DictionaryCase>& info) { return info.param.name; });

struct PreferredLanguageCase {
    const char* name;
    QStringList inputCodes;
    std::optional<QString> stored;
    std::optional<QString> expected;
};

class PreferredLanguageTest : public testing::TestWithParam<PreferredLanguageCase> { };

TEST_P(PreferredLanguageTest, StoredThenEnUsThenFirst)
{
    const auto& c = GetParam();
    Repositories r;
    r.configApi->inputCodes = c.inputCodes;
    if (c.stored) {
        r.storage->m_values.insert(QStringLiteral("ConfigRepository_PreferWorkflowLanguageId"), *c.stored);
    }
    ASSERT_TRUE(awaitTask(r.config->initialize(), "initialize"));
    const auto language = r.config->getPreferWorkflowLanguage({ QStringLiteral("en"), {} });
    EXPECT_EQ(language ? std::optional(language->id) : std::nullopt, c.expected);
}

// A stored id is used only if listed, else en-us, else the first code. An empty list gives nothing
// even with a stored id.
INSTANTIATE_TEST_SUITE_P(Cases, PreferredLanguageTest,
    testing::Values(PreferredLanguageCase { "Stored", { "ja-jp", "en-us", "de-de" }, "de-de", "de-de" },
        PreferredLanguageCase { "StoredNotListed", { "ja-jp", "en-us" }, "xx", "en-us" },
        PreferredLanguageCase { "First", { "ja-jp", "de-de" }, std::nullopt, "ja-jp" },
        PreferredLanguageCase { "Empty", {}, "de-de", std::nullopt }),
    [](const testing::TestParamInfo<PreferredLanguageCase>& info) { return info.param.name; });

TEST(ConfigRepositoryTest, FailedDictionaryAnswersFalseButKeepsWhatArrived)
{
    Repositories r;
    // The dictionary fetch fails but the AI list still arrives. The journal shows ai called after
    // the failed dictionary, and its result is kept.
    r.configApi->dictionary.reset();
    r.configApi->aiLists = AiLanguageCodeList { { QStringLiteral("en-us") }, { QStringLiteral("ja-jp") } };
    EXPECT_FALSE(awaitTask(r.config->initialize(), "initialize"));
    EXPECT_EQ(r.journal->calls, (QStringList { "inputLang", "dictionary", "ai" }));
    // Without a dictionary there is no language list, so setting a preference answers false.
    EXPECT_TRUE(r.config->getWorkflowLanguageList({ QStringLiteral("en"), {} }).isEmpty());
    EXPECT_FALSE(awaitTask(r.config->setPreferWorkflowLanguage(QStringLiteral("en-us")), "setPreferWorkflowLanguage"));
    ASSERT_TRUE(r.config->aiLanguageCodeList());
    EXPECT_EQ(r.config->aiLanguageCodeList()->summaryLanguageCodes, QStringList { QStringLiteral("ja-jp") });
}

TEST(ConfigRepositoryTest, DisposeForgetsLanguagesButKeepsAiLists)
{
    Repositories r;
    ASSERT_TRUE(awaitTask(r.config->initialize(), "initialize"));
    EXPECT_TRUE(awaitTask(r.config->setPreferWorkflowLanguage(QStringLiteral("en-us")), "setPreferWorkflowLanguage"));
    awaitTask(r.config->dispose(), "dispose");
    EXPECT_FALSE(r.config->getPreferWorkflowLanguage({ QStringLiteral("en"), {} }));
    // dispose clears the preferred language and its stored key, but the AI lists survive.
    EXPECT_TRUE(r.config->aiLanguageCodeList());
    EXPECT_TRUE(r.storage->m_values.isEmpty());
}

TEST(AllRepositoryTest, InitialisesInOrderAndStopsAtTheFirstFailure)
{
    Repositories r;
    r.groupApi->groups = kGroups;
    EXPECT_TRUE(awaitTask(r.all.initialize(), "initialize"));
    EXPECT_EQ(r.journal->calls, (QStringList { "tasks", "profile", "inputLang", "dictionary", "ai", "groups" }));

    r.journal->calls.clear();
    awaitTask(r.all.dispose(), "dispose");
    // Only the task step logs at dispose, because the fakes record API calls, yet all three
    // repositories end uninitialised.
    EXPECT_EQ(r.journal->calls, QStringList { "tasks.dispose" });
    EXPECT_FALSE(r.profile->isInitialized() || r.config->isInitialized() || r.groups->isInitialized());

    r.journal->calls.clear();
    r.configApi->dictionary.reset();
    EXPECT_FALSE(awaitTask(r.all.initialize(), "initialize"));
    // The dictionary failure still lets config's ai call run, but stops AllRepository before
    // groups.
    EXPECT_EQ(r.journal->calls, (QStringList { "tasks", "profile", "inputLang", "dictionary", "ai" }));

    r.journal->calls.clear();
    r.taskQueueAnswer = false;
    EXPECT_FALSE(awaitTask(r.all.initialize(), "initialize"));
    // A false task step stops everything before the profile.
    EXPECT_EQ(r.journal->calls, QStringList { "tasks" });
}

// A logout while the profile or the groups are still being fetched must leave every repository
// empty, not filled with the signed-out user's data when the reply lands.
TEST(AllRepositoryTest, LogoutDuringInitialiseWins)
{
    // Runs twice, delaying either the profile fetch or the groups fetch by 100 ms.
    for (const bool slowGroups : { false, true }) {
        SCOPED_TRACE(slowGroups ? "groups outstanding" : "profile outstanding");
        Repositories r;
        r.groupApi->groups = kGroups;
        (slowGroups ? r.groupApi->delay : r.profileApi->delay) = 100ms;

        // Started but not awaited, so the dispose below can land while the delayed fetch is
        // pending.
        auto initialising = r.all.initialize();
        // The logout comes while the slow call is outstanding, not before it was made.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return r.journal->calls.contains(QLatin1String(slowGroups ? "groups" : "profile")); }, 5000));
        // dispose and sign-out happen before the delayed reply arrives.
        awaitTask(r.all.dispose(), "dispose");
        r.auth->signedIn = false;

        // The interrupted initialise answers false instead of filling the repositories from the
        // late reply.
        EXPECT_FALSE(awaitTask(std::move(initialising), "initialize"));
        EXPECT_FALSE(r.profile->isInitialized());
        EXPECT_FALSE(r.profile->user());
        EXPECT_FALSE(r.groups->isInitialized());
        EXPECT_TRUE(r.groups->getWorkspaceGroupList().isEmpty());
        EXPECT_FALSE(r.config->isInitialized());
    }
}

} // namespace
} // namespace vandrel::rest_test
