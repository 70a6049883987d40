#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace vandrel::identity_tests {

// QCoro::waitFor never returns when the task throws; this waits and then rethrows the task's
// exception in the caller.
template <typename T> T waitOrThrow(QCoro::Task<T> task)
{
    // A plain struct: a bare exception_ptr handed to co_return would be taken for a thrown one.
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto outcome = QCoro::waitFor([](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
        Outcome result;
        try {
            result.value.emplace(co_await std::move(inner));
        } catch (...) {
            result.error = std::current_exception();
        }
        co_return result;
    }(std::move(task)));
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    return std::move(*outcome.value);
}

} // namespace vandrel::identity_tests
