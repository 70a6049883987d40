/*
 * Fakes for the sign-in flow, each scripted through public fields and recording what was asked of
 * it. The three repositories share one RepositoryJournal, so a test can check the order of
 * initialize and dispose calls across all of them; only the profile repository's outcome is
 * scriptable. The auth handler, auth API, activity API, network monitor, SSO guard and config API
 * return what the test sets and log their inputs as "a|b" strings. RecordingLoginActions keeps one
 * ordered list of the page events plus separate lists of errors, messages and routes, and its
 * dialogs return at once.
 */
#pragma once

#include "app/screens/login/login_page_actions.h"
#include "app/services/api/activity_api.h"
#include "app/services/api/auth_api.h"
#include "app/services/api/config_api.h"
#include "app/services/api/vandrel_api.h"
#include "app/services/guard/sso_guard.h"
#include "app/services/network/network_monitor.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "tests/support/fakes/fake_auth_handler.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace vandrel::test_support {

// What the repositories were asked, in order ("profile.initialize", "config.dispose", ...).
struct RepositoryJournal {
    // Entries are appended as each call starts, so the list shows the order of calls, not of
    // completions.
    QStringList calls;
    // What FakeProfileRepo::initialize returns and what isInitialized then reports.
    bool profileLoads = true;
};

class FakeProfileRepo : public services::ProfileRepository {
public:
    explicit FakeProfileRepo(std::shared_ptr<RepositoryJournal> journal)
        : m_journal(std::move(journal))
    {
    }
    QCoro::Task<bool> initialize() override
    {
        m_journal->calls << QStringLiteral("profile.initialize");
        // A profile that fails to load leaves the repository uninitialized, and initialize reports
        // false.
        m_initialized = m_journal->profileLoads;
        co_return m_initialized;
    }
    QCoro::Task<void> dispose() override
    {
        m_journal->calls << QStringLiteral("profile.dispose");
        m_initialized = false;
        co_return;
    }
    bool isInitialized() const override { return m_initialized; }
    std::optional<services::VandrelUser> user() const override { return std::nullopt; }
    bool isHighLoadUploadEnable() const override { return false; }
    bool isSaveGalleryEnable() const override { return true; }
    bool isNewVideoEditorEnable() const override { return true; }
    QCoro::Task<bool> setHighLoadUploadEnable(bool) override { co_return true; }
    QCoro::Task<bool> setNewVideoEditorEnable(bool) override { co_return true; }

private:
    std::shared_ptr<RepositoryJournal> m_journal;
    bool m_initialized = false;
};

class FakeConfigRepo : public services::ConfigRepository {
public:
    explicit FakeConfigRepo(std::shared_ptr<RepositoryJournal> journal)
        : m_journal(std::move(journal))
    {
    }
    // Always succeeds and reports initialized, before and after dispose; only the journal shows
    // its calls.
    QCoro::Task<bool> initialize() override
    {
        m_journal->calls << QStringLiteral("config.initialize");
        co_return true;
    }
    QCoro::Task<void> dispose() override
    {
        m_journal->calls << QStringLiteral("config.dispose");
        co_return;
    }
    // Stays true even after dispose, unlike the profile fake.
    bool isInitialized() const override { return true; }
    QList<services::WorkflowLanguage> getWorkflowLanguageList(const services::AppLocale&) const override { return {}; }
    std::optional<services::WorkflowLanguage> getPreferWorkflowLanguage(const services::AppLocale&) const override
    {
        return std::nullopt;
    }
    QCoro::Task<bool> setPreferWorkflowLanguage(QString) override { co_return true; }
    std::optional<services::AiLanguageCodeList> aiLanguageCodeList() const override { return std::nullopt; }

private:
    std::shared_ptr<RepositoryJournal> m_journal;
};

class FakeWorkspaceGroupRepo : public services::WorkspaceGroupRepository {
public:
    explicit FakeWorkspaceGroupRepo(std::shared_ptr<RepositoryJournal> journal)
        : m_journal(std::move(journal))
    {
    }
    // Like the config fake: initialize always succeeds and only the journal records the calls.
    QCoro::Task<bool> initialize() override
    {
        m_journal->calls << QStringLiteral("groups.initialize");
        co_return true;
    }
    QCoro::Task<void> dispose() override
    {
        m_journal->calls << QStringLiteral("groups.dispose");
        co_return;
    }
    bool isInitialized() const override { return true; }
    QList<services::VandrelWorkspaceGroup> getWorkspaceGroupList() const override { return {}; }
    std::optional<services::VandrelWorkspaceGroup> getPreferWorkspaceGroup() const override { return std::nullopt; }
    std::optional<services::VandrelWorkspace> getPreferWorkspace() const override { return std::nullopt; }
    QCoro::Task<bool> setPreferWorkspaceGroup(QString) override { co_return true; }
    QCoro::Task<bool> setPreferWorkspace(QString) override { co_return true; }

private:
    std::shared_ptr<RepositoryJournal> m_journal;
};

// A session whose refresh outcome, sign-in answer and failures the test scripts.
class ScriptedAuthHandler : public FakeAuthHandler {
public:
    QCoro::Task<void> initialize() override
    {
        // The count goes up before the scripted throw, so failing initializations are counted.
        ++initializeCount;
        if (initializeThrows) {
            // A std::runtime_error rather than an API exception, so callers must handle a generic
            // failure here.
            throw std::runtime_error("store damaged");
        }
        co_return;
    }
    // Returns refreshResult, which defaults to refreshed, and counts every call.
    QCoro::Task<services::AuthRefreshResult> refreshSession() override
    {
        ++refreshCount;
        co_return refreshResult;
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithEmailAndPassword(QString email, QString password) override
    {
        // The attempt is recorded as "email|password" before any throw, so failed attempts appear
        // in signIns too.
        signIns << email + QLatin1Char('|') + password;
        if (signInThrows) {
            // Thrown before signInResult is looked at, so a test that sets signInThrows gets no
            // result either way.
            throw std::runtime_error("socket closed: secret-detail");
        }
        // Only a successful answer marks the session signed in; other results leave signedIn as it
        // was.
        if (signInResult == services::AuthHandlerSignInResult::success) {
            signedIn = true;
        }
        co_return signInResult;
    }
    QCoro::Task<void> signOut() override
    {
        ++signOutCount;
        // Clears the session unconditionally, even when nothing was signed in.
        signedIn = false;
        co_return;
    }

    int initializeCount = 0;
    int signOutCount = 0;
    bool initializeThrows = false;
    bool signInThrows = false;
    QStringList signIns;
    services::AuthRefreshResult refreshResult = services::AuthRefreshResult::refreshed;
};

class FakeNetworkMonitor : public services::NetworkMonitor {
public:
    QCoro::Task<void> initialize() override
    {
        ++initializeCount;
        co_return;
    }
    bool isConnected() const override { return connected; }
    // Listeners are dropped and id 1 is always returned, so connectivity changes are never pushed.
    // Code under test only sees `connected` by calling isConnected.
    ListenerId addListener(Listener) override { return 1; }
    void removeListener(ListenerId) override { }

    bool connected = true;
    int initializeCount = 0;
};

class FakeAuthApi : public services::AuthApi {
public:
    QCoro::Task<std::optional<services::CheckIdpResult>> checkIdpByDomain(QString) override { co_return std::nullopt; }
    // The email is logged before the scripted throw, so failed lookups are recorded too.
    QCoro::Task<std::optional<services::CheckIdpResult>> checkIdpByEmail(QString email) override
    {
        lookups << email;
        if (lookupThrows) {
            // Throws the API's own exception type, so the caller's API-error handling is exercised
            // rather than a generic failure.
            throw services::VandrelApiException(services::VandrelApi::admin);
        }
        // Returns idp, which is empty by default, meaning no identity provider is configured for
        // the email.
        co_return idp;
    }
    QCoro::Task<std::optional<QString>> validateOAuth(QString, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
    // Logs "email|language" and returns resetAnswer, true by default; set it to std::nullopt to
    // simulate a request that got no answer.
    QCoro::Task<std::optional<bool>> requestPasswordResetEmail(QString email, QString languageCode) override
    {
        resets << email + QLatin1Char('|') + languageCode;
        co_return resetAnswer;
    }

    QStringList lookups;
    QStringList resets;
    bool lookupThrows = false;
    std::optional<services::CheckIdpResult> idp;
    std::optional<bool> resetAnswer = true;
};

class FakeActivityApi : public services::ActivityApi {
public:
    QCoro::Task<std::optional<bool>> loginActivity(
        QString email, QString hardware, QString os, QString userId, QString version) override
    {
        // Each login is logged as its five fields joined by '|', in parameter order.
        logins << QStringList { email, hardware, os, userId, version }.join(QLatin1Char('|'));
        co_return true;
    }
    QCoro::Task<std::optional<bool>> lastInteraction(QString) override { co_return true; }

    QStringList logins;
};

// Serves the code flow only for the providers it lists, like the built-in table.
class FakeSsoGuard : public services::SsoGuard {
public:
    // Grant types other than the code flow are always supported. A code-flow result is supported
    // only if its providerId is listed. For example, with the default list, provider "oidc.known"
    // passes and "oidc.other" does not.
    bool isSupported(const services::CheckIdpResult& result) const override
    {
        return result.grantType != services::CheckIdpGrantType::OAuthCodeFlow || providers.contains(result.providerId);
    }
    // The client id, issuer, secret and login URL are all empty strings, so a test can only reach
    // the point where they would be used.
    QString getClientId(const services::CheckIdpResult&) const override { return {}; }
    QString getIssuer(const services::CheckIdpResult&) const override { return {}; }
    QString getClientSecret(const services::CheckIdpResult&) const override { return {}; }
    QString getLoginUrl(const services::CheckIdpResult&) const override { return {}; }

    QStringList providers { QStringLiteral("oidc.known") };
};

class FakeMinimumConfigApi : public services::ConfigApi {
public:
    QCoro::Task<std::optional<QStringList>> getInputLanguageCodeList() override { co_return std::nullopt; }
    QCoro::Task<std::optional<services::AiLanguageCodeList>> getAiLanguageCodeList() override
    {
        co_return std::nullopt;
    }
    // Returns `minimum`, empty by default, so no minimum version is enforced unless a test sets
    // one.
    QCoro::Task<std::optional<qint64>> getMinimumVersionNumber() override { co_return minimum; }
    QCoro::Task<std::optional<services::LanguageDictionary>> getLanguageDictionary() override
    {
        co_return std::nullopt;
    }
    QString downloadMinimumVersionUrl() const override
    {
        return QStringLiteral("http://public.test/app/VandrelWindowsCapture.zip");
    }
    // Never calls the progress callback and yields no file.
    QCoro::Task<std::optional<QString>> downloadMinimumVersion(ProgressCallback) override { co_return std::nullopt; }

    std::optional<qint64> minimum;
};

// Records what the login logic asked of its page; dialogs answer at once.
class RecordingLoginActions : public screens::LoginPageActions {
public:
    // Every handler appends to `events`, so a test can assert the order of busy, error, message
    // and route steps in one list.
    QCoro::Task<> dismissKeyboard() override
    {
        events << QStringLiteral("dismissKeyboard");
        co_return;
    }
    void showBusy(const QString&) override { events << QStringLiteral("busy"); }
    void dismissBusy() override { events << QStringLiteral("idle"); }
    QCoro::Task<> showError(services::AppError error) override
    {
        // The event text includes the error code, so the order check also shows which error was
        // shown.
        events << QStringLiteral("error %1").arg(error.code);
        errors << error;
        co_return;
    }
    // The third and fourth parameters are ignored. The entry is "title|message", and the returned
    // answer is messageAnswer, true by default.
    QCoro::Task<bool> showMessage(QString message, QString title, std::optional<QString>, QString) override
    {
        events << QStringLiteral("message");
        messages << title + QLatin1Char('|') + message;
        co_return messageAnswer;
    }
    QCoro::Task<> showTroubleshooting() override
    {
        events << QStringLiteral("troubleshooting");
        co_return;
    }
    // Logs a plain "route" event; the route itself goes to `routes`, so tests check its value
    // there.
    void replaceWith(screens::LoginRoute route) override
    {
        events << QStringLiteral("route");
        routes << route;
    }

    QStringList events;
    QList<services::AppError> errors;
    QStringList messages;
    QList<screens::LoginRoute> routes;
    bool messageAnswer = true;
};

} // namespace vandrel::test_support
