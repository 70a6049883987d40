/*
 * Tests the timeline editor's edit history and the rules around it. Each split, delete, undo or
 * redo returns a new VideoEntity, so the tests keep earlier values and compare them afterwards.
 * Undo first takes back a step's own splits and only then crosses to the previous step, and redo
 * comes back the same way. The tests also cover a thumbnail list shared between copies, the
 * split-position and closest-value helpers, the files that dispose removes on save and on cancel,
 * and the text forms of editor results.
 */
#include "app/timeline_editor/split_rule.h"
#include "app/timeline_editor/video_editor_result.h"
#include "app/timeline_editor/video_entity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::timeline_editor;
using namespace std::chrono_literals;

namespace {

// Multiplies by one million, so Duration counts microseconds here: 2.5 becomes 2'500'000. The cast
// truncates any fraction of a microsecond.
QList<Duration> seconds(std::initializer_list<double> values)
{
    QList<Duration> points;
    for (const double value : values) {
        points << Duration(static_cast<qint64>(value * 1'000'000));
    }
    return points;
}

// Builds a step on a fixed file name whose fourth constructor argument holds the split points the
// case needs.
VideoEntity stepWithPoints(QList<Duration> points)
{
    return VideoEntity(QStringLiteral("input.mp4"), std::nullopt, {}, std::move(points));
}

} // namespace

TEST(VideoEntity, SplitSelectsTheClipThatEndsAtTheNewPoint)
{
    // A fresh entity has no points, so 5 s is the only point and ends clip 0.
    const auto first = VideoEntity(QStringLiteral("input.mp4")).split(5s);
    EXPECT_EQ(first.splitPoints(), seconds({ 5 }));
    EXPECT_EQ(first.selectIndex(), 0);

    // Points in the sixth argument, the form a delete leaves, count as split points too, so 8 s
    // after 3 s ends clip 1.
    const VideoEntity afterDelete(QStringLiteral("out.mp4"), std::nullopt, {}, {}, {}, seconds({ 3 }));
    const auto second = afterDelete.split(8s);
    EXPECT_EQ(second.splitPoints(), seconds({ 3, 8 }));
    EXPECT_EQ(second.selectIndex(), 1);

    // A point added before an existing one selects the clip that ends there.
    const auto third = first.split(2s);
    EXPECT_EQ(third.splitPoints(), seconds({ 2, 5 }));
    EXPECT_EQ(third.selectIndex(), 0);
}

TEST(VideoEntity, DeleteShiftsTheRemainingPoints)
{
    struct Case {
        QList<Duration> points;
        int index;
        QList<Duration> expected;
    };
    // Deleting a clip removes the point that ends it and shifts later points back by its length.
    // With {2, 5, 7}, deleting clip 1 (2–5 s, 3 s long) drops 5 and moves 7 to 4, giving {2, 4}.
    // Deleting clip 0 (0–2 s) gives {3, 5}, and deleting the last clip only drops the last point.
    const Case cases[] = {
        { seconds({ 2, 5 }), 0, seconds({ 3 }) },
        { seconds({ 2, 5 }), 2, seconds({ 2 }) },
        { seconds({ 2, 5 }), 1, seconds({ 2 }) },
        { seconds({ 2, 5, 7 }), 1, seconds({ 2, 4 }) },
        { seconds({ 2, 5, 7 }), 2, seconds({ 2, 5 }) },
        { seconds({ 2, 5, 7 }), 0, seconds({ 3, 5 }) },
        { seconds({ 4 }), 1, {} },
    };
    for (const auto& c : cases) {
        const auto step = stepWithPoints(c.points).withSelection(c.index);
        // The new step starts on the output file with no clips of its own and keeps the deleted
        // index selected. Its previous step keeps the old points but not the selection.
        const auto next = step.deleteClip(10s, c.index, QStringLiteral("out.mp4"));
        EXPECT_EQ(next.previousClips(), c.expected) << "index " << c.index;
        EXPECT_EQ(next.splitPoints(), c.expected);
        EXPECT_EQ(next.file(), QStringLiteral("out.mp4"));
        EXPECT_EQ(next.selectIndex(), c.index);
        EXPECT_TRUE(next.clips().isEmpty());
        ASSERT_NE(next.previousStep(), nullptr);
        EXPECT_EQ(next.previousStep()->selectIndex(), std::nullopt);
        EXPECT_EQ(next.previousStep()->splitPoints(), c.points);
    }
}

TEST(VideoEntity, UndoAndRedoWalkSplitsThenSteps)
{
    const auto twoSplits = VideoEntity(QStringLiteral("input.mp4")).split(2s).split(6s);
    // Undo removes the most recent split, 6 s, and clears the selection.
    const auto undone = twoSplits.undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->splitPoints(), seconds({ 2 }));
    EXPECT_EQ(undone->selectIndex(), std::nullopt);
    EXPECT_TRUE(undone->canRedo());
    const auto redone = undone->redo();
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->clips(), seconds({ 2, 6 }));
    EXPECT_FALSE(redone->canRedo());

    // A new split after an undo drops everything that could have been redone.
    EXPECT_FALSE(undone->split(4s).canRedo());

    const auto deleted = twoSplits.withSelection(1).deleteClip(10s, 1, QStringLiteral("out.mp4"));
    EXPECT_TRUE(deleted.canUndo());
    // Undoing a delete returns to the step on the input file. The output step stays reachable
    // through redoStep.
    const auto back = deleted.undo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->file(), QStringLiteral("input.mp4"));
    ASSERT_NE(back->redoStep(), nullptr);
    EXPECT_EQ(back->redoStep()->file(), QStringLiteral("out.mp4"));
    // The step's own splits are taken back first.
    const auto backTwice = back->undo();
    ASSERT_TRUE(backTwice);
    EXPECT_EQ(backTwice->splitPoints(), seconds({ 2 }));
    // Undoing within the earlier step still keeps the delete available to redo.
    EXPECT_NE(backTwice->redoStep(), nullptr);

    const auto forward = back->redo();
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->file(), QStringLiteral("out.mp4"));
    ASSERT_NE(forward->previousStep(), nullptr);
    EXPECT_TRUE(forward->canUndo());
    EXPECT_FALSE(forward->canRedo());

    // A fresh entity has nothing to undo or redo, so both calls return an empty result.
    EXPECT_FALSE(VideoEntity(QStringLiteral("input.mp4")).undo());
    EXPECT_FALSE(VideoEntity(QStringLiteral("input.mp4")).redo());
}

TEST(VideoEntity, CopiesShareTheThumbnailList)
{
    const auto step = VideoEntity(QStringLiteral("input.mp4")).split(2s);
    const auto copy = step.withSelection(1);
    // setThumbnails works through a const copy, so the list sits in storage shared by step, its
    // copies and its undo result.
    copy.setThumbnails({ QStringLiteral("a.jpg"), QStringLiteral("b.jpg") });
    EXPECT_EQ(step.thumbnails().size(), 2);
    EXPECT_EQ(step.undo()->thumbnails().size(), 2);
    // A delete makes a new file and so a new list.
    EXPECT_TRUE(step.deleteClip(10s, 0, QStringLiteral("out.mp4")).thumbnails().isEmpty());
}

TEST(SplitRule, RefusesPositionsWithinOneFrameOfStartPointsAndEnd)
{
    struct Case {
        QList<Duration> points;
        qint64 positionMs;
        bool allowed;
    };
    // Positions less than 35 ms from 0, from a split point or from the 10 s end are refused. For
    // example, 5034 ms is 34 ms past 5 s and refused, while 5035 ms is allowed. At the end, 9966
    // ms is 34 ms short and refused, while 9965 ms is allowed.
    const Case cases[] = {
        { {}, 34, false },
        { {}, 35, true },
        { {}, 0, false },
        { seconds({ 5 }), 5034, false },
        { seconds({ 5 }), 4966, false },
        { seconds({ 5 }), 5035, true },
        { seconds({ 5 }), 4965, true },
        // Without split points the video's end counts as one.
        { {}, 9970, false },
        { {}, 9966, false },
        { {}, 9965, true },
        // And with split points too: the last clip would be shorter than a frame.
        { seconds({ 5 }), 9970, false },
        { seconds({ 2, 5 }), 3500, true },
    };
    for (const auto& c : cases) {
        const auto step = stepWithPoints(c.points);
        EXPECT_EQ(canSplit(step, fromMilliseconds(c.positionMs), 10s), c.allowed) << c.positionMs << " ms";
    }
    // Whole milliseconds decide: 34.999 ms is 34 ms.
    EXPECT_FALSE(canSplit(stepWithPoints({}), Duration(34'999), 10s));
}

TEST(SplitRule, FindClosestPrefersTheEarlierOnATie)
{
    // 3 s lies equally far from 2 s and 4 s and yields 2 s, while 3.5 s yields 4 s. An empty list
    // yields nullopt, and findClosestIndex applies the same rule to doubles.
    EXPECT_EQ(findClosestDuration(seconds({ 2, 4 }), 3s), 2s);
    EXPECT_EQ(findClosestDuration(seconds({ 2, 4 }), 3500ms), 4s);
    EXPECT_EQ(findClosestDuration({}, 3s), std::nullopt);
    EXPECT_EQ(findClosestIndex({ 1.0, 3.0 }, 2.0), 0);
    EXPECT_EQ(findClosestIndex({ 1.0, 3.0 }, 2.5), 1);
    EXPECT_EQ(findClosestIndex({}, 2.0), std::nullopt);
}

// Creates empty files in a temporary directory removed with the fixture, so each test can check by
// name which files dispose deleted.
class VideoEntityFiles : public testing::Test {
protected:
    QString touch(const QString& name)
    {
        const auto path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    bool exists(const QString& name) const { return QFile::exists(m_dir.filePath(name)); }

    QTemporaryDir m_dir;
};

TEST_F(VideoEntityFiles, DisposeKeepsTheInputAndWhatSaveReturns)
{
    const auto input = touch("input.mp4");
    const auto first = VideoEntity(input).split(2s).split(5s);
    first.setThumbnails({ touch("t0.jpg") });

    // Save after splits only: the input is the result, only thumbnails go.
    first.dispose(false);
    EXPECT_TRUE(exists("input.mp4"));
    EXPECT_FALSE(exists("t0.jpg"));

    // Each delete writes to its own output file and gets its own thumbnail list.
    const auto second = first.withSelection(0).deleteClip(10s, 0, touch("out1.mp4"));
    second.setThumbnails({ touch("t1.jpg") });
    const auto third = second.withSelection(0).deleteClip(8s, 0, touch("out2.mp4"));

    // Save keeps the current output; the intermediate one is ours to delete.
    third.dispose(false);
    EXPECT_TRUE(exists("out2.mp4"));
    EXPECT_FALSE(exists("out1.mp4"));
    EXPECT_FALSE(exists("t1.jpg"));
    EXPECT_TRUE(exists("input.mp4"));

    // Cancel after a delete deletes the current output too, never the input.
    third.dispose(true);
    EXPECT_FALSE(exists("out2.mp4"));
    EXPECT_TRUE(exists("input.mp4"));
}

TEST_F(VideoEntityFiles, UndoneDeletesAreDisposedBySplitAndOnClose)
{
    const auto input = touch("input.mp4");
    const auto deleted = VideoEntity(input).split(2s).deleteClip(10s, 0, touch("out1.mp4"));
    deleted.setThumbnails({ touch("t1.jpg") });
    const auto back = *deleted.undo();

    // Disposing the step reached by undo also removes the undone delete's output and its
    // thumbnails.
    back.dispose(false);
    EXPECT_FALSE(exists("out1.mp4"));
    EXPECT_FALSE(exists("t1.jpg"));

    const auto again = VideoEntity(input).split(2s).deleteClip(10s, 0, touch("out2.mp4"));
    const auto backAgain = *again.undo();
    EXPECT_TRUE(exists("out2.mp4"));
    // A new split drops the redo side with its file.
    const auto split = backAgain.split(6s);
    EXPECT_FALSE(split.canRedo());
    EXPECT_FALSE(exists("out2.mp4"));
    EXPECT_TRUE(exists("input.mp4"));
}

TEST(VideoEditorResult, TextFormsNameTheFields)
{
    EXPECT_EQ(toString(VideoEditorError::cutVideo), QStringLiteral("VideoEditorError.cutVideo"));
    EXPECT_EQ(errorCode(VideoEditorError::diskSpace), 700);
    // A result without a file prints the file as null.
    const VideoEditorResult result { std::nullopt, VideoEditorError::mergeVideo };
    EXPECT_EQ(result.toString(), QStringLiteral("VideoEditorResult(file: null, error: VideoEditorError.mergeVideo)"));
    EXPECT_EQ(
        getDescription(VideoEditorError::userCanceled), QStringLiteral("User canceled the video editing process."));
}
