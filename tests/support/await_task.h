#pragma once

// Awaits a coroutine from a test's plain code, for at most a time-out, so that a hung await fails the
// test and names what it waited for, instead of running until CTest kills the whole suite. The
// default time-out is one that only a hang reaches (wait_bound.h).
//
//     const auto user = awaitTask(profile->initialize(), "initialize");
//     EXPECT_THROW(awaitTask(client.get(path), "get"), ApiException);   // the task's exception is rethrown
//     EXPECT_TRUE(throwsOf<LocalStorageError>(store->getBool("text"), "getBool"));

#include "tests/support/wait_bound.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vandrel::test_support {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kAwaitTimeout = kHangBound;

// Not an std::exception on purpose: a test expecting the awaited call to throw must not take a time-out
// for the call's own error. The test is marked failed before this is thrown.
struct AwaitTimedOut {
    std::string message;
};

namespace detail {

template <typename T> struct AwaitState {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value {};
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

// The state is shared with the coroutine: after a time-out the coroutine may still finish later,
// when this call's frame is long gone.
template <typename T> QCoro::Task<> runToState(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
}

} // namespace detail

template <typename T>
T awaitTask(QCoro::Task<T> task, std::string_view what, std::chrono::milliseconds timeout = kAwaitTimeout)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    // A task that is not done when dropped finishes on its own and frees itself.
    auto running = detail::runToState(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeout);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) {
        const std::string message
            = "timed out after " + std::to_string(timeout.count()) + " ms awaiting " + std::string(what);
        ADD_FAILURE() << message;
        throw AwaitTimedOut { message };
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*state->value);
    }
}

// What the task threw, or null when it finished normally.
template <typename T>
std::exception_ptr awaitException(
    QCoro::Task<T> task, std::string_view what, std::chrono::milliseconds timeout = kAwaitTimeout)
{
    try {
        awaitTask(std::move(task), what, timeout);
    } catch (const AwaitTimedOut&) {
        throw;
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// True when the task threw an exception of type E.
template <typename E, typename T>
bool throwsOf(QCoro::Task<T> task, std::string_view what, std::chrono::milliseconds timeout = kAwaitTimeout)
{
    const auto error = awaitException(std::move(task), what, timeout);
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace vandrel::test_support
