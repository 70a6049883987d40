/*
 * Checks awaitTask and throwsOf against small coroutines. A value or an exception must come back
 * whether the task ends at once or after a delay. A task that never ends must fail the current
 * test within its time-out, name what was awaited, and still be able to finish afterwards.
 */
#include "tests/support/await_task.h"

#include <QCoroTimer>
#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace vandrel::test_support;

QCoro::Task<int> answerAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    co_return 42;
}

QCoro::Task<> failAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    // The throw comes after the sleep, so the error reaches the awaiting code when the coroutine
    // resumes, not when it is created.
    throw std::runtime_error("refused");
}

TEST(AwaitTask, HandsBackWhatTheTaskEndedWith)
{
    EXPECT_EQ(awaitTask(answerAfter(0ms), "answer now"), 42);
    EXPECT_EQ(awaitTask(answerAfter(20ms), "answer later"), 42);
    EXPECT_THROW(awaitTask(failAfter(20ms), "refusal"), std::runtime_error);
    EXPECT_TRUE(throwsOf<std::runtime_error>(failAfter(0ms), "refusal"));
    EXPECT_FALSE(throwsOf<std::runtime_error>(answerAfter(0ms), "answer"));
}

// Hangs until the test lets it go (restarts the running timer with no interval), then notes that it
// finished.
QCoro::Task<int> answerWhenReleased(QTimer* release, std::shared_ptr<bool> finished)
{
    co_await release;
    *finished = true;
    co_return 42;
}

TEST(AwaitTask, AHungAwaitFailsWithinItsTimeOutNamingWhatItAwaited)
{
    QTimer release;
    release.setSingleShot(true);
    // The hour's interval keeps the task suspended through the whole await. Only the restart below
    // lets it resume.
    release.start(1h);
    auto finished = std::make_shared<bool>(false);
    const auto awaitHungUpload = [&] {
        try {
            awaitTask(answerWhenReleased(&release, finished), "the hung upload", 30ms);
            ADD_FAILURE() << "a hung await returned";
        } catch (const AwaitTimedOut& timedOut) {
            EXPECT_NE(timedOut.message.find("the hung upload"), std::string::npos);
        }
    };
    // Catches the failure that awaitTask adds before it throws, so the failure is checked here
    // instead of failing this test.
    EXPECT_NONFATAL_FAILURE(awaitHungUpload(), "timed out after 30 ms awaiting the hung upload");
    EXPECT_FALSE(*finished);

    // The abandoned task still finishes later; it must not write into the returned call's frame.
    release.start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return *finished; }, kHangMs));
}

} // namespace
