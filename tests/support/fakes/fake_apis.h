#pragma once

#include "tests/support/qt_printers.h"

#include "app/services/api/config_api.h"
#include "app/services/api/log_api.h"
#include "app/services/api/profile_api.h"
#include "app/services/api/workspace_group_api.h"

#include <QCoroTimer>
#include <QStringList>

#include <chrono>
#include <memory>

namespace vandrel::rest_test {

using namespace std::chrono_literals;

// QCoro 0.8 moves from an lvalue given to co_return; the fakes answer with copies so that their
// scripted answers survive the call.
template <typename T> T copyOf(const T& value)
{
    return value;
}

// Records each call in a shared journal, so a test can see which service was asked and in which
// order; a delay lets a test act while a call is outstanding.
struct Journal {
    QStringList calls;
};

// FakeProfileApi answers with this profile until a test replaces `user`. Its organization id
// matches the one in organizationInfo.
inline services::VandrelUser sampleUser()
{
    services::VandrelUser user;
    user.id = QStringLiteral("user-1");
    user.displayName = QStringLiteral("Ada");
    user.email = QStringLiteral("ada@example.test");
    user.organization = QStringLiteral("org-1");
    user.organizationInfo = { QStringLiteral("org-1"), QStringLiteral("1"), QStringLiteral("Org") };
    user.role = QStringLiteral("editor");
    return user;
}

class FakeProfileApi : public services::ProfileApi {
public:
    explicit FakeProfileApi(std::shared_ptr<Journal> journal = std::make_shared<Journal>())
        : journal(std::move(journal))
    {
    }
    // The token is recorded before any wait, so a test can see the request while it is still
    // outstanding. Setting `user` to nullopt makes the fake answer with no profile.
    QCoro::Task<std::optional<services::VandrelUser>> getProfile(QString userToken) override
    {
        journal->calls.append(QStringLiteral("profile"));
        tokens.append(userToken);
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
        co_return copyOf(user);
    }

    std::shared_ptr<Journal> journal;
    std::optional<services::VandrelUser> user = sampleUser();
    QStringList tokens;
    // Zero answers without suspending. A positive delay sleeps first, so the event loop must run
    // before the answer arrives.
    std::chrono::milliseconds delay { 0 };
};

class FakeWorkspaceGroupApi : public services::WorkspaceGroupApi {
public:
    explicit FakeWorkspaceGroupApi(std::shared_ptr<Journal> journal = std::make_shared<Journal>())
        : journal(std::move(journal))
    {
    }
    QCoro::Task<std::optional<QList<services::VandrelWorkspaceGroup>>> getWorkspaceGroupList(
        QString userToken, QString workspacesType) override
    {
        journal->calls.append(QStringLiteral("groups"));
        // Each request is kept as `<token>/<type>`, so one string check covers both arguments.
        requests.append(userToken + QLatin1Char('/') + workspacesType);
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
        co_return copyOf(groups);
    }

    std::shared_ptr<Journal> journal;
    // The default is an empty list, not nullopt, so the service answers with no groups rather than
    // with no answer.
    std::optional<QList<services::VandrelWorkspaceGroup>> groups = QList<services::VandrelWorkspaceGroup>();
    QStringList requests;
    std::chrono::milliseconds delay { 0 };
};

class FakeConfigApi : public services::ConfigApi {
public:
    explicit FakeConfigApi(std::shared_ptr<Journal> journal = std::make_shared<Journal>())
        : journal(std::move(journal))
    {
    }
    QCoro::Task<std::optional<QStringList>> getInputLanguageCodeList() override
    {
        journal->calls.append(QStringLiteral("inputLang"));
        co_return copyOf(inputCodes);
    }
    QCoro::Task<std::optional<services::AiLanguageCodeList>> getAiLanguageCodeList() override
    {
        journal->calls.append(QStringLiteral("ai"));
        co_return copyOf(aiLists);
    }
    // The version-check methods are not journaled and always answer with nothing.
    QCoro::Task<std::optional<qint64>> getMinimumVersionNumber() override { co_return std::nullopt; }
    QCoro::Task<std::optional<services::LanguageDictionary>> getLanguageDictionary() override
    {
        journal->calls.append(QStringLiteral("dictionary"));
        co_return copyOf(dictionary);
    }
    QString downloadMinimumVersionUrl() const override { return {}; }
    QCoro::Task<std::optional<QString>> downloadMinimumVersion(ProgressCallback) override { co_return std::nullopt; }

    std::shared_ptr<Journal> journal;
    // By default the fake reports one input language, en-us, with a dictionary naming it English,
    // and empty AI lists.
    std::optional<QStringList> inputCodes = QStringList { QStringLiteral("en-us") };
    std::optional<services::LanguageDictionary> dictionary = services::LanguageDictionary(
        { { QStringLiteral("en-us"), { { QStringLiteral("en-us"), QStringLiteral("English") } } } });
    std::optional<services::AiLanguageCodeList> aiLists = services::AiLanguageCodeList {};
};

class FakeLogApi : public services::LogApi {
public:
    struct Call {
        QString device, location, level, message, type;
        std::optional<QString> userToken;
    };
    QCoro::Task<std::optional<bool>> addLog(QString device, QString location, QString level, QString message,
        QString type, std::optional<QString> userToken) override
    {
        // Keeps every argument, including an absent user token, and writes nothing to a journal.
        // `answer` is what the service reports back.
        calls.push_back({ device, location, level, message, type, userToken });
        co_return copyOf(answer);
    }

    std::vector<Call> calls;
    std::optional<bool> answer = true;
};

} // namespace vandrel::rest_test
