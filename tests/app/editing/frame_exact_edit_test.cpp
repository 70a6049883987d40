// Chains of edits in both editors over clips whose every frame carries its number and whose sound
// clicks at every whole second: a keyframe every second and every two seconds, keyframes that are
// no IDR pictures (open GOP), 25 and 29.97 fps, timestamps that start after zero. Cut points lie
// between frames: off the keyframes, right before one (where the edit copies the streams) and right
// after one (where a copy would bring a deleted frame back or lose a kept one). After every edit
// the saved video holds exactly the frames of its input that lie outside the deleted range, in
// order, its video packets are the input's own exactly where the edit was to copy, and its sound is
// heard with its pictures and as long as they last, up to every join with nothing deleted. What the upload queue's
// transcode publishes of the final video shows the same frames at the clip's frame rate, its sound still with them.

#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "tests/app/trim_editor/trim_editor_env.h"
#include "tests/support/await_task.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/synced_clip.h"
#include "tests/support/temp_home.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

using namespace vandrel;
using namespace vandrel::test_support;

namespace {

constexpr double kEnd = -1; // the end of the current video
constexpr double kClipSeconds = 10;
// What a player may hear the sound off its pictures by: one AAC frame.
constexpr double kAudioFrame = 1024.0 / 44100;

enum class Action { erase, keep };
// How the edit makes what it keeps: by copying the input's packets or by encoding.
enum class Path { encode, copy };

// One edit in seconds from the first picture of the video it applies to.
struct Edit {
    Action action;
    double from;
    double to;
    Path path = Path::encode;
};

struct Chain {
    const char* name;
    QList<Edit> edits;
    // Cuts right beside keyframes, or joins another chain makes already: what they find lies in
    // how a clip's keyframes are placed, so they run on the clips that differ in that.
    bool besideKeyframes = false;
};

double lengthOf(const QList<ShownPicture>& pictures, FrameRate rate)
{
    return pictures.isEmpty() ? 0 : pictures.last().seconds + rate.secondsOf(1);
}

// The table's times count from the first picture, as a player shows the video; FFmpeg's cuts
// count from the start of the file, which may lie before it.
Edit fromTheFirstPicture(Edit edit, const QList<ShownPicture>& pictures)
{
    const double first = pictures.isEmpty() ? 0 : pictures.first().seconds;
    edit.from = edit.from == 0 ? 0 : edit.from + first;
    edit.to = edit.to == kEnd ? kEnd : edit.to + first;
    return edit;
}

// A cut point moved off any picture's time: a cut a frame starts at could go either way. An
// earlier cut between frames leaves the later frames between the table's points.
Edit offThePictures(Edit edit, const QList<ShownPicture>& pictures)
{
    const auto clear = [&](double& seconds) {
        while (seconds > 0 && std::any_of(pictures.begin(), pictures.end(), [&](const ShownPicture& picture) {
            return std::abs(picture.seconds - seconds) < 0.003;
        })) {
            seconds += 0.01;
        }
    };
    clear(edit.from);
    clear(edit.to);
    return edit;
}

// The source frames an edit must leave of its input.
QList<int> expectedAfter(const QList<ShownPicture>& input, const Edit& edit, FrameRate rate)
{
    const double to = edit.to == kEnd ? lengthOf(input, rate) + 1 : edit.to;
    QList<int> frames;
    for (const auto& picture : input) {
        const bool inside = picture.seconds >= edit.from && picture.seconds < to;
        if (inside == (edit.action == Action::keep)) {
            frames << picture.frame;
        }
    }
    return frames;
}

QList<int> framesOf(const QList<ShownPicture>& pictures)
{
    QList<int> frames;
    for (const auto& picture : pictures) {
        frames << picture.frame;
    }
    return frames;
}

// A copy carries every video packet over as it is; an encode makes new ones.
Path pathFrom(const QStringList& input, const QStringList& output)
{
    const QSet<QString> known(input.begin(), input.end());
    const bool copied = !output.isEmpty()
        && std::all_of(output.begin(), output.end(), [&](const QString& packet) { return known.contains(packet); });
    return copied ? Path::copy : Path::encode;
}

const char* nameOf(Path path)
{
    return path == Path::copy ? "copied" : "encoded";
}

// "0-59 180-299 (180 pictures)"; a picture shown again right after itself is counted, not listed,
// so that a frame rate filled up with repeats stays readable.
std::string describe(const QList<int>& frames)
{
    QList<int> distinct;
    for (const int frame : frames) {
        if (distinct.isEmpty() || distinct.last() != frame) {
            distinct << frame;
        }
    }
    QStringList runs;
    for (const auto& run : runsOf(distinct)) {
        runs << QStringLiteral("%1-%2").arg(run.first).arg(run.last);
    }
    const auto repeats = frames.size() - distinct.size();
    return (runs.join(QLatin1Char(' ')) + QStringLiteral(" (%1 pictures").arg(frames.size())
        + (repeats > 0 ? QStringLiteral(", %1 repeated)").arg(repeats) : QStringLiteral(")")))
        .toStdString();
}

// Every click a video's kept stretches show is heard within an AAC frame of its picture.
void expectSoundWithPictures(const char* what, const ClipReading& reading, FrameRate rate)
{
    const auto offsets = clickOffsets(reading.pictures, reading.audio, rate);
    const bool inSync = !offsets.isEmpty() && std::all_of(offsets.begin(), offsets.end(), [](const ClickOffset& click) {
        return std::abs(click.offset) <= kAudioFrame;
    });
    EXPECT_TRUE(inSync) << what << " sound against its pictures: " << describe(offsets);
}

// Just before every join the kept sound is heard, not the deleted sound that led up to the next
// stretch: a copy brings that along with the keyframe the stretch starts at.
void expectKeptSoundBeforeJoins(const ClipReading& reading, FrameRate rate)
{
    const auto joins = soundsBeforeJoins(reading.pictures, reading.audio, rate);
    const bool kept
        = std::all_of(joins.begin(), joins.end(), [](const JoinSound& join) { return join.heard == join.expected; });
    EXPECT_TRUE(kept) << "the sound before the joins: " << describe(joins);
}

// The chains both editors run: erasing the head, the tail, the middle, and longer chains. Even
// seconds are keyframes of every clip (at 29.97 fps the frame right after them): a cut at 1.99 s
// keeps or deletes from the keyframe at 2 s on, one at 2.01 s from the frame after it.
const QList<Chain> kEraseChains {
    { "delete head", { { Action::erase, 0, 1.55 } } },
    { "delete tail", { { Action::erase, 6.35, kEnd } } },
    { "delete middle", { { Action::erase, 3.05, 6.35 } } },
    { "delete head then cut the tail", { { Action::erase, 0, 1.55 }, { Action::erase, 3.05, kEnd } }, true },
    { "three edits", { { Action::erase, 2.45, 4.15 }, { Action::erase, 0, 0.85 }, { Action::erase, 5.25, kEnd } } },
    { "delete head up to a keyframe", { { Action::erase, 0, 1.99, Path::copy } } },
    { "delete tail from a keyframe", { { Action::erase, 5.99, kEnd, Path::copy } } },
    { "delete middle from keyframe to keyframe", { { Action::erase, 1.99, 5.99, Path::copy } } },
    { "delete head just past a keyframe", { { Action::erase, 0, 2.01 } }, true },
    { "delete tail just past a keyframe", { { Action::erase, 6.01, kEnd } }, true },
    { "delete middle from a keyframe to between keyframes", { { Action::erase, 1.99, 5.05 } }, true },
    { "delete middle from between keyframes to a keyframe", { { Action::erase, 3.05, 5.99 } }, true },
    { "copies, then a cut between keyframes of the copy",
        { { Action::erase, 0, 1.99, Path::copy }, { Action::erase, 3.99, kEnd, Path::copy },
            { Action::erase, 1.99, 2.55 } } },
};

// The trim editor also keeps a range.
const QList<Chain> kKeepChains {
    { "trim then erase", { { Action::keep, 1.15, 8.45 }, { Action::erase, 2.95, 4.65 } } },
    { "erase then trim", { { Action::erase, 2.95, 4.65 }, { Action::keep, 1.15, 6.85 } }, true },
    { "keep from keyframe to keyframe", { { Action::keep, 1.99, 7.99, Path::copy } } },
    { "keep from a keyframe to between keyframes", { { Action::keep, 1.99, 6.85 } }, true },
    { "keep from a keyframe to the end", { { Action::keep, 3.99, kEnd, Path::copy } }, true },
};

struct Clip {
    const char* name;
    SyncedClipFormat format;
    // A copy may start at any of the clip's keyframes. Those of an open GOP are no IDR pictures:
    // a copy from one would lose or reorder the pictures that refer across it, so only what keeps
    // the clip's first picture on may be copied.
    bool copiesFromKeyframes = true;
    // Whether the chains beside keyframes run on it too.
    bool besideKeyframes = false;
};

const Clip kClips[] = {
    { "keyframe every second", { { 30, 1 }, 30 }, true, true },
    { "keyframe every two seconds", { { 30, 1 }, 60 }, true, true },
    { "open GOP", { { 30, 1 }, 30, true }, false, true },
    { "25 fps", { { 25, 1 }, 25 } },
    { "29.97 fps", { { 30000, 1001 }, 30 } },
    { "stamped from 0.5 s", { { 30, 1 }, 30, false, 0.5 } },
};

void PrintTo(const Clip& clip, std::ostream* stream)
{
    *stream << clip.name;
}

class FrameExactEdits : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        s_trim = new TrimEditorEnvironment(s_root->filePath(QStringLiteral("trim")));
        s_location = new services::FFmpegLocation(locationUnder(s_root->filePath(QStringLiteral("editor"))));
    }
    static void TearDownTestSuite()
    {
        s_readings.clear();
        delete s_trim;
        delete s_location;
        delete s_root;
    }

    // The clip, made on first use, and what it shows.
    static QString clipPath(const Clip& clip)
    {
        const auto path = s_root->filePath(QStringLiteral("%1.mp4").arg(clip.name));
        if (!s_readings.contains(path)) {
            makeSyncedClip(path, kClipSeconds, QSize(320, 240), clip.format);
            s_readings.insert(path, readClip(path));
        }
        return path;
    }

    // What the upload queue makes of a saved video before it publishes it.
    static QString published(const QString& path)
    {
        services::FFmpegMediaProcessorWindows processor(*s_location);
        QString output;
        bool failed = false;
        processor.transcodeVideo(
            path, kClipSeconds, [](double) {}, [&](const QString& file) { output = file; },
            [&](std::optional<QString>) { failed = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !output.isEmpty() || failed; }, 120000));
        EXPECT_FALSE(failed);
        return output;
    }

    // Runs the chain, one edit after the other, each on the previous result, and checks every
    // result frame by frame and click by click; returns the last result.
    template <typename RunEdit> static QString runChain(const Clip& clip, const Chain& chain, RunEdit runEdit)
    {
        const auto rate = clip.format.rate;
        QString current = clipPath(clip);
        auto input = s_readings.value(current);
        bool keyframesAsMade = true;
        for (const auto& asked : chain.edits) {
            const auto edit = offThePictures(fromTheFirstPicture(asked, input.pictures), input.pictures);
            SCOPED_TRACE(QStringLiteral("edit %1..%2").arg(edit.from).arg(edit.to).toStdString());
            const auto expected = expectedAfter(input.pictures, edit, rate);
            const auto result = runEdit(current, edit, lengthOf(input.pictures, rate));
            if (result.isEmpty()) {
                ADD_FAILURE() << "the edit failed";
                return {};
            }
            const auto saved = readClip(result);
            const auto frames = framesOf(saved.pictures);
            EXPECT_EQ(frames, expected) << "saved " << describe(frames) << ", expected " << describe(expected);
            const auto path = pathFrom(input.videoPackets, saved.videoPackets);
            const bool keepsFromTheStart = edit.action == Action::keep ? edit.from == 0 : edit.to == kEnd;
            const auto expectedPath
                = keyframesAsMade && (clip.copiesFromKeyframes || keepsFromTheStart) ? edit.path : Path::encode;
            // What an edit encodes has its keyframes where the editor's encoder put them, not at the
            // table's seconds.
            keyframesAsMade = expectedPath == Path::copy;
            EXPECT_EQ(path, expectedPath) << "the edit " << nameOf(path) << ", it should have " << nameOf(expectedPath);
            expectSoundWithPictures("saved", saved, rate);
            expectKeptSoundBeforeJoins(saved, rate);
            EXPECT_NEAR(saved.audio.end(), lengthOf(saved.pictures, rate), kAudioFrame)
                << "the saved sound ends off the pictures";
            current = result;
            input = saved;
        }
        const auto output = published(current);
        const auto publishedReading = readClip(output);
        const auto publishedFrames = framesOf(publishedReading.pictures);
        const auto savedFrames = framesOf(input.pictures);
        EXPECT_EQ(publishedFrames, savedFrames)
            << "published " << describe(publishedFrames) << ", saved " << describe(savedFrames);
        const auto publishedRate = frameRateOf(output);
        if (publishedRate != rate) {
            ADD_FAILURE() << "published at " << publishedRate.text().toStdString() << " fps, saved at "
                          << frameRateOf(current).text().toStdString() << ", made at " << rate.text().toStdString();
        }
        expectSoundWithPictures("published", publishedReading, rate);
        return current;
    }

    static inline QTemporaryDir* s_root = nullptr;
    static inline QHash<QString, ClipReading> s_readings;
    static inline TrimEditorEnvironment* s_trim = nullptr;
    static inline services::FFmpegLocation* s_location = nullptr;
    TempHome m_home;
};

// Each clip a test of its own, so that the suite can share them out among runs within its time
// bound.
class FrameExactClipEdits : public FrameExactEdits, public ::testing::WithParamInterface<Clip> {
protected:
    static QList<Chain> chainsFor(const Clip& clip, QList<Chain> chains)
    {
        chains.removeIf([&](const Chain& chain) { return chain.besideKeyframes && !clip.besideKeyframes; });
        return chains;
    }
};

TEST_P(FrameExactClipEdits, TimelineEditorDeletesExactlyTheSelectedClip)
{
    const auto& clip = GetParam();
    timeline_editor::FFmpegMediaProcessorWindows processor(*s_location);
    const auto deleteClip = [&](const QString& input, const Edit& edit, double length) -> QString {
        EXPECT_EQ(edit.action, Action::erase);
        // The page's choice: the first clip, the last clip or one in between.
        const auto command = [&] {
            if (edit.from == 0) {
                return processor.edgeCut(true, {}, input, edit.to);
            }
            if (edit.to == kEnd || edit.to >= length) {
                return processor.edgeCut(false, {}, input, edit.from);
            }
            return processor.middleCut({}, input, edit.to, edit.from);
        };
        const auto result = awaitTask(command(), "timeline edit", std::chrono::seconds(120));
        return result.succeeded() ? result.path : QString();
    };
    for (const auto& chain : chainsFor(clip, kEraseChains)) {
        SCOPED_TRACE(std::string(clip.name) + ", " + chain.name);
        runChain(clip, chain, deleteClip);
    }
}

TEST_P(FrameExactClipEdits, TrimEditorKeepsAndErasesExactlyTheSelection)
{
    const auto& clip = GetParam();
    const auto runEdit = [](trim_editor::VideoEditorNotifier& notifier, const QString& input, const Edit& edit,
                             double length) -> QString {
        notifier.loadVideoThumbnails(8, trim_editor::fromMilliseconds(std::llround(length * 1000)), input);
        notifier.switchMode(
            edit.action == Action::keep ? trim_editor::EditorMode::trim : trim_editor::EditorMode::erase);
        notifier.setSelectedLeftDuration(trim_editor::fromMilliseconds(std::llround(edit.from * 1000)));
        notifier.setSelectedRightDuration(
            trim_editor::fromMilliseconds(std::llround((edit.to == kEnd ? length : edit.to) * 1000)));
        auto result = std::make_shared<std::optional<QString>>();
        const auto onCancel = [result] { *result = QString(); };
        const auto onError = [result](const QString& message) {
            ADD_FAILURE() << message.toStdString();
            *result = QString();
        };
        const auto onSuccess = [result](const QString& path) { *result = path; };
        if (edit.action == Action::keep) {
            notifier.trimVideo(onCancel, onError, onSuccess);
        } else {
            notifier.eraseVideo(onCancel, onError, onSuccess);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 120000));
        if (result->value_or(QString()).isEmpty()) {
            return {};
        }
        notifier.addVideoFile(**result);
        return **result;
    };
    for (const auto& chain : chainsFor(clip, kEraseChains + kKeepChains)) {
        SCOPED_TRACE(std::string(clip.name) + ", " + chain.name);
        trim_editor::VideoEditorNotifier notifier;
        notifier.addVideoFile(clipPath(clip));
        runChain(clip, chain, [&](const QString& input, const Edit& edit, double length) {
            return runEdit(notifier, input, edit, length);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FrameExactClipEdits, ::testing::ValuesIn(kClips), [](const ::testing::TestParamInfo<Clip>& info) {
        auto name = QString::fromUtf8(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

// The processing dialog counts the frames FFmpeg reports, whatever the clip's frame rate.
TEST_F(FrameExactEdits, TimelineProgressIsTheFrameFFmpegProcessed)
{
    const auto clip = s_root->filePath(QStringLiteral("25fps.mp4"));
    makeFrameNumberedClip(clip, 4, QSize(320, 240), { 25, 25 });
    timeline_editor::FFmpegMediaProcessorWindows processor(*s_location);
    int lastFrame = -1;
    const auto result = awaitTask(processor.edgeCut(
                                      true, [&](int frame) { lastFrame = frame; }, clip, 1.02),
        "cut", std::chrono::seconds(120));
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(lastFrame, readFrameNumbers(result.path).size());
}

} // namespace
