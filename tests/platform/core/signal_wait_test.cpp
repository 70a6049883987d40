#include "platform/core/signal_wait.h"

#include "tests/support/wait_bound.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vandrel::platform {
namespace {

using namespace std::chrono_literals;

class Pinger : public QObject {
    Q_OBJECT
signals:
    void ping(int value);
};

struct Outcome {
    int resumed = 0;
    std::optional<bool> signalled;
};

QCoro::Task<> waitOnce(Pinger* pinger, std::chrono::milliseconds limit, std::shared_ptr<Outcome> outcome)
{
    const bool signalled = co_await signalOrTimeout(pinger, &Pinger::ping, limit);
    ++outcome->resumed;
    outcome->signalled = signalled;
}

enum class During { ping, nothing, senderDeleted };

struct Case {
    const char* name;
    During during;
    bool signalled;
};

class SignalWaitCases : public testing::TestWithParam<Case> { };

TEST_P(SignalWaitCases, ResumesOnceWithWhatCameFirst)
{
    const auto& c = GetParam();
    auto* pinger = new Pinger;
    auto outcome = std::make_shared<Outcome>();
    // A limit that only a hang reaches where the signal is expected, a short one where it is not.
    const auto limit = c.signalled ? std::chrono::milliseconds(test_support::kHangBound) : 50ms;
    auto task = waitOnce(pinger, limit, outcome);
    EXPECT_EQ(outcome->resumed, 0) << "the wait resumed before anything happened";
    switch (c.during) {
    case During::ping:
        emit pinger->ping(7);
        EXPECT_EQ(outcome->resumed, 0) << "resumed inside the sender's own call";
        break;
    case During::nothing:
        break;
    case During::senderDeleted:
        delete pinger;
        pinger = nullptr;
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(outcome->resumed, 1, test_support::kHangMs);
    EXPECT_EQ(outcome->signalled, c.signalled);
    if (pinger) {
        emit pinger->ping(8);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome->resumed, 1);
    delete pinger;
}

INSTANTIATE_TEST_SUITE_P(Waits, SignalWaitCases,
    testing::Values(Case { "SignalComes", During::ping, true }, Case { "NothingComes", During::nothing, false },
        Case { "SenderGoes", During::senderDeleted, false }),
    [](const auto& info) { return info.param.name; });

TEST(SignalWaitTest, ASignalQueuedInTheTurnItsTimeOutFiresResumesTheCallerOnce)
{
    Pinger pinger;
    auto outcome = std::make_shared<Outcome>();
    // The ping's timer is due just before the wait's own: in one pass of the event loop the ping is
    // queued, then the time-out fires, and the queued ping is delivered after the caller resumed.
    QTimer::singleShot(5ms, &pinger, [&pinger] { emit pinger.ping(1); });
    auto task = waitOnce(&pinger, 5ms, outcome);
    // Both timers must be due before the event loop next runs, so that they fire in the same pass:
    // hold the loop until a deadline armed after both of them has passed.
    const QDeadlineTimer bothDue(5ms);
    while (!bothDue.hasExpired()) {
        QThread::yieldCurrentThread();
    }
    QTRY_COMPARE_WITH_TIMEOUT(outcome->resumed, 1, test_support::kHangMs);
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(outcome->resumed, 1);
}

} // namespace
} // namespace vandrel::platform

#include "signal_wait_test.moc"
