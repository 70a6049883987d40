#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace vandrel::screens {

// One operation of a login page at a time. A press starts with the focus pause, and the busy overlay
// only shows after it: a second press inside that pause would start a second sign-in, look-up or
// reset, and a back press would leave the page under one that is running. Every action of the page
// that starts such an operation or leaves the page asks here first. An operation lets go once all
// that is left of it is its error dialog: the page must answer as soon as that dialog has closed.
class PressGuard {
public:
    // Held by the running operation; the page is free again when it goes, also when the page went first.
    class Hold {
    public:
        explicit Hold(std::shared_ptr<bool> running)
            : m_running(std::move(running))
        {
            *m_running = true;
        }
        Hold(Hold&& other) noexcept
            : m_running(std::exchange(other.m_running, nullptr))
        {
        }
        Hold& operator=(Hold&&) = delete;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold()
        {
            if (m_running) {
                *m_running = false;
            }
        }

    private:
        std::shared_ptr<bool> m_running;
    };

    // None while another operation of the page runs: the press does nothing.
    std::optional<Hold> tryBegin()
    {
        if (*m_running) {
            return std::nullopt;
        }
        return std::optional<Hold>(std::in_place, m_running);
    }

    bool isRunning() const { return *m_running; }

private:
    std::shared_ptr<bool> m_running = std::make_shared<bool>(false);
};

} // namespace vandrel::screens
