// The sign-in pages under the orders in which a user's presses and the service's answers can
// arrive: a second press inside the focus pause (before the busy overlay shows) or while the answer
// is awaited, a back press in either span, and a press during the back press's own pause.

#include "app/screens/login/login_domain_state.h"
#include "app/screens/login/login_email_state.h"
#include "app/screens/login/login_forgot_state.h"
#include "app/screens/login/login_password_state.h"
#include "app/screens/login/login_sso_state.h"
#include "tests/app/plugins/sso_bridge/sso_flow_fakes.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

using namespace vandrel;
using screens::LoginDestination;
using services::AuthHandlerSignInResult;
using services::CheckIdpGrantType;
using services::CheckIdpResult;

namespace {

// Holds every coroutine that reaches it until the test opens it.
class Gate {
public:
    // When the gate is already open, await_ready is true and the coroutine runs on without
    // suspending; otherwise its handle is queued until open().
    struct Awaiter {
        Gate& gate;
        bool await_ready() const { return gate.m_open; }
        void await_suspend(std::coroutine_handle<> handle) { gate.m_waiting.push_back(handle); }
        void await_resume() const { }
    };
    Awaiter wait() { return Awaiter { *this }; }
    // m_open is set before resuming, so a resumed coroutine that reaches the gate again passes
    // straight through. std::exchange empties the list before the loop, so the loop never walks a
    // list that changes under it.
    void open()
    {
        m_open = true;
        // Each held coroutine is resumed once, in arrival order, on the caller's stack.
        for (auto handle : std::exchange(m_waiting, {})) {
            handle.resume();
        }
    }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

// The page's side: the focus pause lasts until the test ends it, and a route takes the page away.
class PausingActions : public test_support::RecordingLoginActions {
public:
    // The call is recorded, then the coroutine suspends until the test ends the pause; this models
    // the focus pause before the busy overlay.
    QCoro::Task<> dismissKeyboard() override
    {
        events << QStringLiteral("dismissKeyboard");
        co_await pause.wait();
    }
    // Once a route replaces the page, the flag tells the run loop to send it no more presses.
    void replaceWith(screens::LoginRoute route) override
    {
        RecordingLoginActions::replaceWith(std::move(route));
        pageGone = true;
    }

    Gate pause;
    bool pageGone = false;
};

// Every request of the sign-in pages, each answered only when the test lets the answer arrive.
class HeldAuthApi : public sso_tests::SsoAuthApi {
public:
    // The request is counted when made, before the answer, so requests counts attempts even for
    // answers still held.
    QCoro::Task<std::optional<CheckIdpResult>> checkIdpByEmail(QString email) override
    {
        ++requests;
        co_await answer.wait();
        // After the gate opens, the base fake supplies the scripted answer.
        co_return co_await SsoAuthApi::checkIdpByEmail(email);
    }
    QCoro::Task<std::optional<CheckIdpResult>> checkIdpByDomain(QString hostname) override
    {
        ++requests;
        co_await answer.wait();
        co_return co_await SsoAuthApi::checkIdpByDomain(hostname);
    }
    QCoro::Task<std::optional<bool>> requestPasswordResetEmail(QString email, QString language) override
    {
        ++requests;
        co_await answer.wait();
        co_return co_await SsoAuthApi::requestPasswordResetEmail(email, language);
    }

    // One gate for every answer: the handler and the opener point at it too, so one answer event
    // releases all held requests.
    Gate answer;
    int requests = 0;
};

class HeldAuthHandler : public sso_tests::SsoAuthHandler {
public:
    QCoro::Task<AuthHandlerSignInResult> signInWithEmailAndPassword(QString email, QString password) override
    {
        ++requests;
        co_await answer->wait();
        co_return co_await SsoAuthHandler::signInWithEmailAndPassword(email, password);
    }

    // Not owned; SignInRun points it at the api's gate. It stays null until then.
    Gate* answer = nullptr;
    int requests = 0;
};

class HeldOpener : public screens::SsoBridgeOpener {
public:
    QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> openSsoBridge(app_plugins::SsoBridgeRequest) override
    {
        ++requests;
        co_await answer->wait();
        // After the gate opens, the opener always returns no result.
        co_return std::nullopt;
    }

    Gate* answer = nullptr;
    int requests = 0;
};

// endPause opens the focus-pause gate and answer opens the answer gate; press and back call into
// the page.
enum class Event { press, back, endPause, answer };

// The fakes of one run, fresh for each: every gate opens once.
struct SignInRun {
    sso_tests::SsoServices services;
    std::shared_ptr<HeldAuthApi> api = std::make_shared<HeldAuthApi>();
    std::shared_ptr<HeldAuthHandler> auth = std::make_shared<HeldAuthHandler>();
    HeldOpener opener;
    PausingActions actions;

    // Both held fakes are pointed at the api's gate, then the api and handler are registered so
    // the page states resolve these fakes.
    SignInRun()
    {
        auth->answer = &api->answer;
        opener.answer = &api->answer;
        auto& locator = services::ServiceLocator::instance();
        locator.registerSingleton<services::AuthApi>(api);
        locator.registerSingleton<services::AuthHandler>(auth);
    }
    // The total across the three fakes, which is what each page case's request count is compared
    // against.
    int requests() const { return api->requests + auth->requests + opener.requests; }
};

// A page while it is shown: its press, and its way back (or away), each as the page calls it.
struct Page {
    // The type-erased pointer keeps the state alive as long as the Page, whatever the state's
    // type; both closures hold it too.
    std::shared_ptr<void> state;
    std::function<QCoro::Task<>()> press;
    std::function<QCoro::Task<>()> back;
};

// Wraps a member press and a back callable into a Page. For example, with
// &LoginEmailState::loginPress, page.press() calls state->loginPress().
template <typename State>
Page pageOf(std::shared_ptr<State> state, QCoro::Task<> (State::*press)(), std::function<QCoro::Task<>(State&)> back)
{
    return Page { state, [state, press] { return ((*state).*press)(); }, [state, back] { return back(*state); } };
}

// Turns a synchronous back handler into a task, so every page's back fits the same function type.
QCoro::Task<> asTask(std::function<void()> action)
{
    action();
    co_return;
}

struct PageCase {
    const char* name;
    std::function<Page(SignInRun&)> open;
    // The requests of one operation (a look-up may lead to the single-sign-on screen as well).
    int requests;
    // What one finished operation leaves: a new page in its place, or an error dialog over it.
    int routes;
    int errors;
};

struct Order {
    const char* name;
    std::vector<Event> events;
    // The back press came first: the page leaves, and nothing is sent.
    bool backFirst;
};

TEST(SignInPages, SecondPressOrBackInsideTheFocusPauseOrWhileTheAnswerIsAwaitedMakesOneRequestAndOnePage)
{
    // An implicit-grant answer with a login URL, used as the domain look-up result and as the SSO
    // page's input.
    CheckIdpResult implicit;
    implicit.grantType = CheckIdpGrantType::OAuthImplicit;
    implicit.loginUrl = QStringLiteral("https://idp.example/login?state=s");
    const QString email = QStringLiteral("erin@example.com");

    // Each case gives the counts for one finished operation. For example, the single sign-on
    // domain case makes 2 requests (look-up, then bridge) and leaves no route and no error.
    const PageCase pages[] = {
        { "e-mail page, to the password page",
            [&](SignInRun& run) {
                // For the e-mail page, its "back" is the company-domain press, a way away from the
                // page.
                return pageOf<screens::LoginEmailState>(
                    std::make_shared<screens::LoginEmailState>(run.actions, email, false),
                    &screens::LoginEmailState::loginPress,
                    [](auto& state) { return asTask([&state] { state.loginDomainPress(); }); });
            },
            1, 1, 0 },
        { "password page, refused",
            [&](SignInRun& run) {
                // The refused sign-in leaves an error dialog and no route, so the case expects 1,
                // 0, 1.
                run.auth->signInResult = AuthHandlerSignInResult::userOrPasswordWrong;
                auto state = std::make_shared<screens::LoginPasswordState>(run.actions, email);
                state->passwordOnChange(QStringLiteral("secret"));
                return pageOf<screens::LoginPasswordState>(state, &screens::LoginPasswordState::loginPress,
                    [](auto& state) -> QCoro::Task<> { co_await state.onBackKey(); });
            },
            1, 0, 1 },
        { "password page, signed in",
            [&](SignInRun& run) {
                run.auth->signInResult = AuthHandlerSignInResult::success;
                auto state = std::make_shared<screens::LoginPasswordState>(run.actions, email);
                state->passwordOnChange(QStringLiteral("secret"));
                return pageOf<screens::LoginPasswordState>(state, &screens::LoginPasswordState::loginPress,
                    [](auto& state) -> QCoro::Task<> { co_await state.onBackKey(); });
            },
            1, 1, 0 },
        { "forgot page, mail sent",
            [&](SignInRun& run) {
                return pageOf<screens::LoginForgotState>(
                    std::make_shared<screens::LoginForgotState>(run.actions, email),
                    &screens::LoginForgotState::resetPress,
                    [](auto& state) -> QCoro::Task<> { co_await state.onBackKey(); });
            },
            1, 1, 0 },
        { "company-domain page, no provider",
            [&](SignInRun& run) {
                // No provider is scripted for the domain, so the look-up ends in an error: 1
                // request, no route, 1 error.
                auto state = std::make_shared<screens::LoginDomainState>(run.actions, run.opener);
                state->setText(QStringLiteral("acme"));
                return pageOf<screens::LoginDomainState>(state, &screens::LoginDomainState::loginPress,
                    [](auto& state) { return asTask([&state] { state.onBackKey(); }); });
            },
            1, 0, 1 },
        { "company-domain page, single sign-on",
            [&](SignInRun& run) {
                // With a provider for the domain, the look-up goes on to the bridge opener, which
                // gives 2 requests.
                run.api->domainIdp = implicit;
                auto state = std::make_shared<screens::LoginDomainState>(run.actions, run.opener);
                state->setText(QStringLiteral("acme"));
                return pageOf<screens::LoginDomainState>(state, &screens::LoginDomainState::loginPress,
                    [](auto& state) { return asTask([&state] { state.onBackKey(); }); });
            },
            2, 0, 0 },
        { "SSO page",
            [&](SignInRun& run) {
                return pageOf<screens::LoginSsoState>(
                    std::make_shared<screens::LoginSsoState>(run.actions, run.opener, email, implicit),
                    &screens::LoginSsoState::loginSsoPress,
                    [](auto& state) { return asTask([&state] { state.onBackKey(); }); });
            },
            1, 0, 0 },
    };
    // Only the last order starts with back, so only it expects the page to leave with nothing
    // sent.
    const Order orders[] = {
        { "second press inside the focus pause", { Event::press, Event::press, Event::endPause, Event::answer },
            false },
        { "second press while the answer is awaited", { Event::press, Event::endPause, Event::press, Event::answer },
            false },
        { "back inside the focus pause", { Event::press, Event::back, Event::endPause, Event::answer }, false },
        { "back while the answer is awaited", { Event::press, Event::endPause, Event::back, Event::answer }, false },
        { "press inside the back press's pause", { Event::back, Event::press, Event::endPause, Event::answer }, true },
    };

    for (const auto& pageCase : pages) {
        for (const auto& order : orders) {
            SCOPED_TRACE(std::string(pageCase.name) + ": " + order.name);
            // A fresh run for each pair, because every gate opens once and stays open.
            SignInRun run;
            Page page = pageCase.open(run);
            // Every started task is held here until the end of the iteration.
            std::vector<QCoro::Task<>> running;
            for (const Event event : order.events) {
                switch (event) {
                case Event::press:
                case Event::back:
                    // A page that has been replaced takes no more presses.
                    if (!run.actions.pageGone) {
                        running.push_back(event == Event::press ? page.press() : page.back());
                    }
                    break;
                case Event::endPause:
                    run.actions.pause.open();
                    break;
                case Event::answer:
                    run.api->answer.open();
                    break;
                }
                // Once the page is replaced, its closures are dropped, releasing the Page's hold
                // on the state.
                if (run.actions.pageGone) {
                    page = {};
                }
            }

            // When back came first, the run expects no requests, one route and no error. Otherwise
            // the case's counts must hold despite the second press or the back press, for example
            // 1, 0, 1 for the refused password.
            EXPECT_EQ(run.requests(), order.backFirst ? 0 : pageCase.requests);
            EXPECT_EQ(run.actions.routes.size(), order.backFirst ? 1 : pageCase.routes);
            EXPECT_EQ(run.actions.errors.size(), order.backFirst ? 0 : pageCase.errors);
            // Equal counts mean every busy overlay that was shown was hidden again.
            EXPECT_EQ(
                run.actions.events.count(QStringLiteral("busy")), run.actions.events.count(QStringLiteral("idle")));
            if (!run.actions.pageGone) {
                // The page that stayed is free again: the next press is a new attempt.
                running.push_back(page.press());
                EXPECT_EQ(run.requests(), 2 * pageCase.requests);
            }
        }
    }
}

} // namespace
