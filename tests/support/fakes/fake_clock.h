/*
 * A manual clock for timer code. It starts at a fixed instant and moves only through advance,
 * which fires the due timers one at a time in order of due time. Before each callback, now() is
 * set to that timer's due time. Each returned handle shares its entry with the clock, so
 * cancelling or dropping the handle cancels the timer.
 */
#pragma once

#include "app/services/utility/clock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vandrel::test_support {

// A clock that moves only when the test advances it; timers due on the way fire in order.
class FakeClock : public services::Clock {
public:
    QDateTime now() const override { return m_now; }

    std::unique_ptr<services::OneShotTimer> singleShot(
        std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        auto pending = std::make_shared<Pending>();
        // A negative delay is clamped to zero, so the timer is due at once and fires on the next
        // advance, even an advance by zero.
        pending->due = m_now.addMSecs(std::max<qint64>(0, delay.count()));
        pending->callback = std::move(callback);
        m_pending.push_back(pending);
        return std::make_unique<Handle>(pending);
    }

    void advance(std::chrono::milliseconds by)
    {
        const QDateTime target = m_now.addMSecs(by.count());
        for (;;) {
            // Each pass drops finished entries and picks the earliest timer afresh, so a timer
            // armed by a callback fires in the same advance if it is due by the target. Example:
            // with timers at 100 and 300 ms, advance(200ms) fires the first with now at +100,
            // leaves the second, and ends with now at +200.
            std::erase_if(m_pending, [](const auto& p) { return p->cancelled || p->fired; });
            auto next = std::min_element(
                m_pending.begin(), m_pending.end(), [](const auto& a, const auto& b) { return a->due < b->due; });
            if (next == m_pending.end() || (*next)->due > target) {
                break;
            }
            auto pending = *next;
            m_now = std::max(m_now, pending->due);
            pending->fired = true;
            pending->callback();
        }
        m_now = target;
    }

    // Timers that are armed and have not fired.
    int pendingCount() const
    {
        return int(std::count_if(
            m_pending.begin(), m_pending.end(), [](const auto& p) { return !p->cancelled && !p->fired; }));
    }

private:
    struct Pending {
        QDateTime due;
        std::function<void()> callback;
        bool cancelled = false;
        bool fired = false;
    };
    struct Handle : services::OneShotTimer {
        explicit Handle(std::shared_ptr<Pending> pending)
            : m_pending(std::move(pending))
        {
        }
        ~Handle() override { cancel(); }
        void cancel() override { m_pending->cancelled = true; }
        std::shared_ptr<Pending> m_pending;
    };

    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    std::vector<std::shared_ptr<Pending>> m_pending;
};

} // namespace vandrel::test_support
