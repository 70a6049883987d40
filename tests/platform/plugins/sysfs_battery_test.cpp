// The battery from the kernel's power-supply files, on a folder the test writes.

#include "platform/engine/app/platform_exception.h"
#include "platform/plugins/battery/sysfs_battery.h"
#include "tests/support/wait_bound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::platform;
using vandrel::test_support::kHangMs;

namespace {

// Creates the parent folders before writing. ASSERT_TRUE in a void helper only returns from the
// helper, so a file that fails to open skips the write without ending the calling test.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Drives a coroutine task to its end from plain test code. A wrapping coroutine stores the task's
// value or its exception and then sets done. QTest::qWaitFor spins the event loop until done is
// set or kHangMs passes. A caught exception is rethrown here, so EXPECT_THROW sees it on the
// calling side.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kHangMs));
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*value);
}

} // namespace

// There is only a mains supply entry and no battery entry, so the battery reads as level 100 and
// state full.
TEST(SysfsBatteryTest, AMachineWithoutBatteryIsFullAndNotCharging)
{
    QTemporaryDir root;
    write(root.filePath("AC/type"), "Mains\n");
    SysfsBattery battery(root.path());
    EXPECT_EQ(await(battery.batteryLevel()), 100);
    EXPECT_EQ(await(battery.batteryState()), BatteryState::full);
}

TEST(SysfsBatteryTest, ReadsLevelAndStateAndReportsChanges)
{
    QTemporaryDir root;
    write(root.filePath("AC/type"), "Mains\n");
    write(root.filePath("BAT0/type"), "Battery\n");
    write(root.filePath("BAT0/capacity"), "42\n");
    write(root.filePath("BAT0/status"), "Discharging\n");
    SysfsBattery battery(root.path(), std::chrono::milliseconds(10));
    EXPECT_EQ(await(battery.batteryLevel()), 42);
    EXPECT_EQ(await(battery.batteryState()), BatteryState::discharging);

    QList<BatteryState> changes;
    auto subscription = battery.onBatteryStateChanged([&](BatteryState state) { changes.append(state); });
    write(root.filePath("BAT0/status"), "Charging\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty(); }, kHangMs));
    EXPECT_EQ(changes, QList<BatteryState>({ BatteryState::charging }));
    // A call that never comes cannot be waited for. A second listener is added next, and it shows
    // when the later change has been delivered.
    subscription.cancel();
    // A listener that stays shows when the change has been reported.
    QList<BatteryState> staying;
    auto stays = battery.onBatteryStateChanged([&](BatteryState state) { staying.append(state); });
    write(root.filePath("BAT0/status"), "Full\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return staying.contains(BatteryState::full); }, kHangMs));
    // The staying listener has already seen Full, so the cancelled listener would have seen it too
    // if the cancel had not held. Its single entry shows that it did not.
    EXPECT_EQ(changes.size(), 1);

    // A level the kernel does not give is the platform's error.
    QFile::remove(root.filePath("BAT0/capacity"));
    // Removing the capacity file makes the level read fail, and await rethrows the
    // PlatformException the task raised.
    EXPECT_THROW(await(battery.batteryLevel()), vandrel::engine::PlatformException);
}
