/*
 * Checks the storage-space queries three ways. The first compares the byte counts of the
 * Windows-named helpers with statvfs for the volume that holds a temporary folder. The second
 * compares the package functions with the Documents folder under a temporary home. The third runs
 * the method-channel client against a handler registered on an engine's messenger. That handler
 * answers getTotalBytes with 2^40 only when the arguments carry a "path" key, and answers every
 * other call with an empty success, which the client must turn into a StorageSpaceError.
 */
#include "app/plugins/storage_utility/method_channel_storage_utility.h"
#include "app/plugins/storage_utility/storage_utility.h"
#include "app/plugins/storage_utility/storage_utility_windows.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"
#include "tests/support/invoke_helper.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

using namespace vandrel;
using namespace vandrel::app_plugins;
using test_support::awaitTask;

namespace {

TEST(StorageUtility, BytesOfTheVolumeThatHoldsTheFolder)
{
    QTemporaryDir dir;
    struct statvfs volume { };
    ASSERT_EQ(statvfs(QFile::encodeName(dir.path()).constData(), &volume), 0);
    // statvfs counts f_blocks, f_bfree and f_bavail in units of f_frsize, so each count is
    // multiplied by it to get bytes.
    const auto unit = static_cast<qint64>(volume.f_frsize);
    // The smaller of what the caller may use and what is free (a quota, a reserve).
    const qint64 expectedFree = std::min<qint64>(volume.f_bavail, volume.f_bfree) * unit;
    const qint64 freeBytes = StorageUtilityWindows::freeBytesOf(dir.path());
    // Other processes can write between the two reads, so free space gets a 64 MiB margin while
    // the total is compared exactly.
    EXPECT_NEAR(static_cast<double>(freeBytes), static_cast<double>(expectedFree), 64.0 * 1024 * 1024);
    EXPECT_EQ(StorageUtilityWindows::totalBytesOf(dir.path()), static_cast<qint64>(volume.f_blocks) * unit);

    // A path on no existing volume gives 0 for both queries rather than throwing.
    EXPECT_EQ(StorageUtilityWindows::freeBytesOf(QStringLiteral("/no/such/volume")), 0);
    EXPECT_EQ(StorageUtilityWindows::totalBytesOf(QStringLiteral("/no/such/volume")), 0);
}

TEST(StorageUtility, PackageAsksAboutTheDocumentsFolder)
{
    test_support::TempHome home;
    const auto documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder is created under the temporary home so that the queries have an existing path to
    // ask about.
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_GT(awaitTask(storage_utility::getTotalBytes(), "getTotalBytes"), 0);
    EXPECT_EQ(
        awaitTask(storage_utility::getTotalBytes(), "getTotalBytes"), StorageUtilityWindows::totalBytesOf(documents));
    EXPECT_GE(awaitTask(storage_utility::getFreeBytes(), "getFreeBytes"), 0);
}

TEST(StorageUtility, ChannelWithoutAnAnswerIsAnError)
{
    auto engine = engine::Engine::Create();
    engine::MethodChannel(engine->Messenger(), "vandrel/storage_utility")
        .SetMethodCallHandler([](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            // Only a call whose arguments hold a "path" key gets a value, so this answer also
            // proves that the client sends the path.
            if (call.method == "getTotalBytes" && call.arguments.find(engine::EncodableValue("path")) != nullptr) {
                result->Success(engine::EncodableValue(std::int64_t { 1 } << 40));
            } else {
                // An empty success is what getFreeBytes receives here.
                result->Success();
            }
        });
    MethodChannelStorageUtility storage("vandrel/storage_utility");
    EXPECT_EQ(awaitTask(storage.getTotalBytes(QStringLiteral("/data")), "getTotalBytes"), std::int64_t { 1 } << 40);
    try {
        awaitTask(storage.getFreeBytes(QStringLiteral("/data")), "getFreeBytes");
        // Reaching this line means the await returned instead of throwing.
        FAIL() << "no error";
    } catch (const StorageSpaceError& error) {
        EXPECT_STREQ(error.what(), "Unable to get free bytes of storage space");
    }
}

} // namespace
