#pragma once

// Calls a method from the application side and waits for the answer. QCoro::waitFor never returns
// when the awaited task throws, so the exception is carried out of the task and thrown here.

#include "platform/engine/app/app_method_channel.h"
#include "platform/engine/app/platform_exception.h"

#include <QCoroTask>

#include <exception>
#include <optional>

namespace vandrel::test_support {

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

template <typename T> T waitForResult(QCoro::Task<T> task)
{
    auto outcome = QCoro::waitFor(capture(std::move(task)));
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    return std::move(*outcome.value);
}

inline engine::EncodableValue invoke(
    const std::string& channel, const std::string& method, engine::EncodableValue arguments = {})
{
    return waitForResult(engine::AppMethodChannel(channel).invokeMethod(method, std::move(arguments)));
}

// Returns once every message sent before it between the two sides has been delivered: a call's
// answer travels the same queue behind them.
inline void drainMessages()
{
    try {
        invoke("vandrel.test/drain", "drain");
    } catch (const engine::MissingPluginException&) {
    }
}

} // namespace vandrel::test_support
