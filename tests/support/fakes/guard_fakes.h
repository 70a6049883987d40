/*
 * Fakes for the session guards: an IP-access check, the IP-restriction and auto-logout dialogs,
 * the organization settings service and a task executor. The check and the two dialogs suspend
 * their callers on a Completion and keep its resolver, so the test decides when and how each one
 * ends. Each destructor ends whatever is still open, so no awaiting coroutine stays suspended. The
 * settings fake and the executor hold state that the test sets directly, and the executor calls
 * its listeners on each status change.
 */
#pragma once

#include "app/services/api/ip_restriction_api.h"
#include "app/services/api/organization_setting_api.h"
#include "app/services/guard/auto_logout_dialog_presenter.h"
#include "app/services/guard/ip_restriction_dialog_presenter.h"
#include "app/services/upload/task_executor.h"
#include "app/services/utility/completion.h"

#include <map>
#include <vector>

namespace vandrel::test_support {

// An IP check whose answer the test gives when it chooses (or at once, when `immediate` is set).
// Checks still open when the fake goes away end without an answer, as a request ends with its
// client; left open, they would keep the awaiting coroutines suspended for ever.
class FakeIpRestrictionApi : public services::IpRestrictionApi {
public:
    ~FakeIpRestrictionApi() override
    {
        while (!m_pending.empty()) {
            answer(std::nullopt);
        }
    }
    QCoro::Task<std::optional<services::AccessIpResult>> checkIpAccess(QString userToken) override
    {
        tokens.push_back(userToken);
        // `immediate` is doubly optional. Left empty, the check waits for answer(); set to an
        // empty inner value, it answers at once with no result.
        if (immediate) {
            co_return *immediate;
        }
        services::Completion<std::optional<services::AccessIpResult>> answer;
        m_pending.push_back(answer.resolver());
        co_return co_await answer;
    }
    services::BroadcastStream<services::AccessIpResult>& accessResultStream() override { return m_stream; }

    // Answers the oldest outstanding check.
    void answer(std::optional<services::AccessIpResult> result)
    {
        // Needs at least one outstanding check. The front resolver is copied and erased before it
        // runs, so outstanding() already counts one fewer when the resumed code reads it.
        auto resolve = m_pending.front();
        m_pending.erase(m_pending.begin());
        resolve(result);
    }
    int outstanding() const { return int(m_pending.size()); }

    std::vector<QString> tokens;
    std::optional<std::optional<services::AccessIpResult>> immediate;

private:
    std::vector<std::function<void(std::optional<services::AccessIpResult>)>> m_pending;
    services::BroadcastStream<services::AccessIpResult> m_stream;
};

// A dialog still showing when the fake goes away closes.
class FakeIpRestrictionDialog : public services::IpRestrictionDialogPresenter {
public:
    ~FakeIpRestrictionDialog() override
    {
        if (m_close) {
            close();
        }
    }
    bool isShowing() const override { return showing; }
    // The closer is kept until close(), and a second show before then replaces it. `showing` turns
    // false only once the awaited completion resolves.
    QCoro::Task<void> show(QPointer<QObject>, QString clientIP) override
    {
        showing = true;
        shownFor.push_back(clientIP);
        services::Completion<bool> closed;
        m_close = closed.resolver();
        co_await closed;
        showing = false;
    }
    // Needs an open dialog. The closer is emptied before it runs, so the destructor does not close
    // again, and a show started by the resumed code keeps its own closer.
    void close() { std::exchange(m_close, {})(true); }

    bool showing = false;
    std::vector<QString> shownFor;

private:
    std::function<void(bool)> m_close;
};

class FakeOrganizationSettingApi : public services::OrganizationSettingApi {
public:
    QCoro::Task<std::optional<services::VandrelOrganizationSetting>> getOrganizationSettingWithUserToken(
        QString organization, QString userToken) override
    {
        requests.emplace_back(organization, userToken);
        // `settings` starts empty, so by default the service answers with no settings.
        co_return settings;
    }

    // Builds a setting in which only the two auto-logout permission fields are set, and either of
    // them may be absent.
    static services::VandrelOrganizationSetting allowing(std::optional<bool> allow, std::optional<int> minutes)
    {
        services::VandrelOrganizationSetting setting;
        services::VandrelOrganizationCustomizedPermissions permissions;
        permissions.allowAutoLogout = allow;
        permissions.autoLogoutTimeout = minutes;
        setting.customizedPermissions = permissions;
        return setting;
    }

    std::optional<services::VandrelOrganizationSetting> settings;
    std::vector<std::pair<QString, QString>> requests;
};

// The countdown dialog: records each showing; the test answers it. One still open when the fake
// goes away closes without an answer.
class FakeAutoLogoutDialog : public services::AutoLogoutDialogPresenter {
public:
    ~FakeAutoLogoutDialog() override
    {
        if (isOpen()) {
            answer(std::nullopt);
        }
    }
    QCoro::Task<std::optional<services::AutoLogoutDialogResult>> show(QPointer<QObject>, int countdownSeconds) override
    {
        countdowns.push_back(countdownSeconds);
        services::Completion<std::optional<services::AutoLogoutDialogResult>> result;
        m_answer = result.resolver();
        co_return co_await result;
    }
    // The dialog is open from each show until answer() runs.
    bool isOpen() const { return bool(m_answer); }
    void answer(std::optional<services::AutoLogoutDialogResult> result)
    {
        // The resolver is emptied before it resumes the caller, so isOpen() is already false for
        // the resumed code, and a new show that code starts is not cleared.
        auto resolve = std::exchange(m_answer, {});
        resolve(result);
    }

    std::vector<int> countdowns;

private:
    std::function<void(std::optional<services::AutoLogoutDialogResult>)> m_answer;
};

// An executor whose status the test sets; listeners hear each change.
class FakeTaskExecutor : public services::TaskExecutor {
public:
    services::TaskExecutorStatus status() const override { return m_status; }
    // start and stop only change the status and notify. Listeners get no arguments and read
    // status() themselves.
    void start() override { setStatus(services::TaskExecutorStatus::running); }
    void stop() override { setStatus(services::TaskExecutorStatus::idle); }
    void processOver() override { }
    void updateProgress(double) override { }
    std::optional<services::RunningProcess> getRunningProcess() const override { return std::nullopt; }
    ListenerId addListener(Listener listener) override
    {
        m_listeners.emplace(++m_nextId, std::move(listener));
        return m_nextId;
    }
    void removeListener(ListenerId id) override { m_listeners.erase(id); }
    int listenerCount() const { return int(m_listeners.size()); }

    void setStatus(services::TaskExecutorStatus status)
    {
        m_status = status;
        // Listeners are called on every set, even when the status is unchanged. They are called
        // from a copy, so each may remove itself.
        const auto copy = m_listeners;
        for (const auto& [id, listener] : copy) {
            listener();
        }
    }

private:
    services::TaskExecutorStatus m_status = services::TaskExecutorStatus::idle;
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextId = 0;
};

} // namespace vandrel::test_support
