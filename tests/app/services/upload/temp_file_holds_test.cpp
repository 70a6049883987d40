/*
 * Tests that TempFileHolds keeps a path held while any object returned by hold for it is alive,
 * and that its removal functions skip held paths. The first test holds one file under two
 * spellings of its path, drops and moves the holders, and checks the held state after each step.
 * The second builds a temporary tree, holds one file and one subfolder, removes the folder, and
 * checks what survives, including a link whose target must stay. It then releases both holds and
 * checks that removal now deletes the folder, and that missing paths raise no error.
 */
#include "app/services/utility/temp_file_holds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

// Creates an empty file at the path, making any missing parent folders first; a failed open fails
// the calling test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(TempFileHolds, HoldsAreCountedAndFollowTheirOwners)
{
    QTemporaryDir dir;
    // The a/.. part spells the same file that the second hold below names directly.
    const auto path = dir.filePath("a/../clip.mp4");
    {
        auto first = TempFileHolds::hold(path);
        {
            auto second = TempFileHolds::hold(dir.filePath("clip.mp4"));
            EXPECT_TRUE(TempFileHolds::isHeld(path));
        }
        EXPECT_TRUE(TempFileHolds::isHeld(path)) << "one owner still holds it";
        // The move hands the hold to the new owner, so the path stays held though first is now
        // inactive.
        auto moved = std::move(first);
        EXPECT_FALSE(first.isActive());
        EXPECT_TRUE(TempFileHolds::isHeld(path));
    }
    EXPECT_FALSE(TempFileHolds::isHeld(path));
}

TEST(TempFileHolds, FolderRemovalSparesHeldPathsOnly)
{
    QTemporaryDir dir;
    const auto folder = dir.filePath("temp");
    const auto outside = dir.filePath("outside/keep.mp4");
    touch(outside);
    for (const auto* name : { "loose.jpg", "held.mp4", "editor/held-dir/w1.mp4", "editor/other.mp4", "deep/x/y.mp4" }) {
        touch(QDir(folder).filePath(name));
    }
    // A link into another folder is removed as a link; what it points at is not touched.
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), QDir(folder).filePath("link")));

    auto file = TempFileHolds::hold(QDir(folder).filePath("held.mp4"));
    // Holding editor/held-dir should spare the files inside it, while its sibling editor/other.mp4
    // is removed.
    auto subfolder = TempFileHolds::hold(QDir(folder).filePath("editor/held-dir"));
    TempFileHolds::removeFolderExceptHeld(folder);

    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("held.mp4")));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("editor/held-dir/w1.mp4")));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("editor/other.mp4")));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("loose.jpg")));
    EXPECT_FALSE(QDir(QDir(folder).filePath("deep")).exists());
    EXPECT_FALSE(QFileInfo(QDir(folder).filePath("link")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside));

    // With both holds released nothing is held, so the next removal deletes the whole folder.
    file.release();
    subfolder.release();
    TempFileHolds::removeFolderExceptHeld(folder);
    EXPECT_FALSE(QDir(folder).exists());
    // Missing folders and files are no error.
    TempFileHolds::removeFolderExceptHeld(folder);
    TempFileHolds::removeFileUnlessHeld(QDir(folder).filePath("nothing"));
}

} // namespace
