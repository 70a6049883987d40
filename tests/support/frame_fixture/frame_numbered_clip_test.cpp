/*
 * Tests the frame-numbered clip helpers: that a generated clip reads back one increasing number
 * per picture, that runsOf splits a sequence at every break, and that reading a missing file
 * throws.
 */
#include "tests/support/frame_numbered_clip.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::test_support;

TEST(FrameNumberedClip, ReadsBackEveryFrameInOrder)
{
    QTemporaryDir dir;
    const auto path = dir.filePath("numbered.mp4");
    // Past 256 frames so the second row of blocks is exercised.
    makeFrameNumberedClip(path, 9.5, QSize(176, 144));

    const auto frames = readFrameNumbers(path);
    ASSERT_EQ(frames.size(), frameNumberedClipFrames(9.5));
    for (int i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i], i) << "picture " << i;
    }
    // Since each frame equals its index, one run ending at 284 means the 9.5 second clip holds 285
    // pictures.
    EXPECT_EQ(runsOf(frames), (QList<FrameRun> { { 0, 284 } }));
    // Duration is checked to within 50 ms of the 9.5 seconds requested.
    EXPECT_NEAR(probeDurationMs(path), 9500, 50);
}

TEST(FrameNumberedClip, RunsSplitAtGapsAndUnreadablePictures)
{
    const QList<int> frames { 0, 1, 2, 10, 11, -1, 12, 5 };
    // A run breaks wherever a number is not the previous one plus one. The unreadable -1 forms a
    // run of its own, and the drop from 12 back to 5 starts a new run.
    const QList<FrameRun> expected { { 0, 2 }, { 10, 11 }, { -1, -1 }, { 12, 12 }, { 5, 5 } };
    EXPECT_EQ(runsOf(frames), expected);
}

TEST(FrameNumberedClip, ReadingAMissingFileThrows)
{
    EXPECT_THROW(readFrameNumbers("/nonexistent/clip.mp4"), std::runtime_error);
}
