#pragma once

#include <QCoroTask>

#include <exception>

namespace vandrel::test_support {

// QCoro::waitFor never returns when the awaited task throws; this waits for the task and hands
// back what it threw (null when it finished normally).
// (The task's own result type cannot be exception_ptr: QCoro keeps one in the same variant.)
struct AwaitOutcome {
    std::exception_ptr error;
};

template <typename T> std::exception_ptr awaitException(QCoro::Task<T> task)
{
    auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<AwaitOutcome> {
        try {
            co_await std::move(inner);
        } catch (...) {
            co_return AwaitOutcome { std::current_exception() };
        }
        co_return AwaitOutcome {};
    };
    return QCoro::waitFor(guarded(std::move(task))).error;
}

// True when the task threw an exception of type E.
template <typename E, typename T> bool throwsOf(QCoro::Task<T> task)
{
    const auto error = awaitException(std::move(task));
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
