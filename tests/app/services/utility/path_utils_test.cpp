/*
 * Checks PathUtils::getTempDirectory inside a temporary home: it returns VandrelCapture/temp under
 * the documents folder, creates it on the first call, keeps its contents on later calls, and
 * throws std::runtime_error when the folder can't be made. Each test builds its own TempHome so
 * the folder starts out absent.
 */
#include "app/services/utility/path_utils.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

TEST(PathUtils, TempDirectoryIsCreatedUnderDocuments)
{
    vandrel::test_support::TempHome home;
    const auto expected = QDir(home.documents()).filePath("VandrelCapture/temp");
    ASSERT_FALSE(QDir(expected).exists());
    EXPECT_EQ(PathUtils::getTempDirectory(), expected);
    EXPECT_TRUE(QDir(expected).exists());
    // Asking again keeps what is there.
    QFile marker(QDir(expected).filePath("keep"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(PathUtils::getTempDirectory(), expected);
    EXPECT_TRUE(marker.exists());
}

TEST(PathUtils, UncreatableFolderReachesTheCaller)
{
    vandrel::test_support::TempHome home;
    // A file where the application folder should be.
    QFile blocker(QDir(home.documents()).filePath("VandrelCapture"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Creating temp beneath a plain file fails, and the error must reach the caller instead of a
    // path being returned.
    EXPECT_THROW(PathUtils::getTempDirectory(), std::runtime_error);
}

} // namespace
