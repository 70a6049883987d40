// Chains of edits in both editors over clips whose every frame carries its number, with a keyframe
// every second and every two seconds, and cut points between frames: off the keyframes, right
// before one (where the edit copies the streams) and right after one (where a copy would bring a
// deleted frame back or lose a kept one). After every edit the saved video holds exactly the
// frames of its input that lie outside the deleted range, in order, and its video packets are the
// input's own exactly where the edit was to copy; what the upload queue's transcode publishes of
// the final video shows the same frames.

#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "tests/app/trim_editor/trim_editor_env.h"
#include "tests/support/await_task.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_home.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace vandrel;
using namespace vandrel::test_support;

namespace {

constexpr double kEnd = -1; // the end of the current video
constexpr double kClipSeconds = 10;

enum class Action { erase, keep };
// How the edit makes what it keeps: by copying the input's packets or by encoding.
enum class Path { encode, copy };

// One edit in seconds of the video it applies to.
struct Edit {
    Action action;
    double from;
    double to;
    Path path = Path::encode;
};

struct Chain {
    const char* name;
    QList<Edit> edits;
};

// A picture of a video: when it is shown (seconds from the first picture) and the source frame
// it shows.
struct Picture {
    double seconds;
    int frame;
};

// Every picture as FFmpeg shows it, edit lists applied, with the time FFmpeg's cuts measure it by
// (from the start of the file), in the order FFmpeg decodes them.
QList<Picture> picturesOf(const QString& path)
{
    const auto frames = readFrameNumbers(path);
    QProcess process;
    process.start("ffmpeg", { "-v", "info", "-nostats", "-i", path, "-an", "-vf", "showinfo", "-f", "null", "-" });
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg cannot show " << path.toStdString();
        return {};
    }
    static const QRegularExpression ptsTime(QStringLiteral(R"(\bpts_time:\s*(-?[0-9.]+))"));
    QList<double> times;
    for (auto match = ptsTime.globalMatch(QString::fromUtf8(process.readAllStandardError())); match.hasNext();) {
        times << match.next().captured(1).toDouble();
    }
    EXPECT_EQ(times.size(), frames.size()) << path.toStdString();
    QList<Picture> pictures;
    for (qsizetype i = 0; i < std::min(times.size(), frames.size()); ++i) {
        pictures << Picture { times[i], frames[i] };
    }
    return pictures;
}

double lengthOf(const QList<Picture>& pictures, int fps)
{
    return pictures.isEmpty() ? 0 : pictures.last().seconds + 1.0 / fps;
}

// A cut point moved off any picture's time: a cut a frame starts at could go either way. An
// earlier cut between frames leaves the later frames between the table's points.
Edit offThePictures(Edit edit, const QList<Picture>& pictures)
{
    const auto clear = [&](double& seconds) {
        while (seconds > 0 && std::any_of(pictures.begin(), pictures.end(), [&](const Picture& picture) {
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
QList<int> expectedAfter(const QList<Picture>& input, const Edit& edit, int fps)
{
    const double to = edit.to == kEnd ? lengthOf(input, fps) + 1 : edit.to;
    QList<int> frames;
    for (const auto& picture : input) {
        const bool inside = picture.seconds >= edit.from && picture.seconds < to;
        if (inside == (edit.action == Action::keep)) {
            frames << picture.frame;
        }
    }
    return frames;
}

QList<int> framesOf(const QList<Picture>& pictures)
{
    QList<int> frames;
    for (const auto& picture : pictures) {
        frames << picture.frame;
    }
    return frames;
}

// A picture repeated to fill a constant frame rate is no fault; a frame that should be gone is.
QList<int> withoutRepeats(const QList<int>& frames)
{
    QList<int> distinct;
    for (const int frame : frames) {
        if (distinct.isEmpty() || distinct.last() != frame) {
            distinct << frame;
        }
    }
    return distinct;
}

// The video packets of a file, each as the MD5 of its data, in decoding order. The parameter sets
// are left out: a join repeats them inside every keyframe of what it copies.
QStringList packetHashes(const QString& path)
{
    QProcess process;
    process.start("ffmpeg",
        { "-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-bsf:v", "filter_units=remove_types=7|8", "-f",
            "framemd5", "-" });
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg cannot list the packets of " << path.toStdString();
        return {};
    }
    QStringList hashes;
    for (const auto& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            hashes << line.section(QLatin1Char(','), -1).trimmed();
        }
    }
    return hashes;
}

// A copy carries every video packet over as it is; an encode makes new ones.
Path pathFrom(const QString& input, const QString& output)
{
    const auto from = packetHashes(input);
    const QSet<QString> known(from.begin(), from.end());
    const auto made = packetHashes(output);
    const bool copied = !made.isEmpty()
        && std::all_of(made.begin(), made.end(), [&](const QString& hash) { return known.contains(hash); });
    return copied ? Path::copy : Path::encode;
}

const char* nameOf(Path path)
{
    return path == Path::copy ? "copied" : "encoded";
}

std::string describe(const QList<int>& frames)
{
    QStringList runs;
    for (const auto& run : runsOf(frames)) {
        runs << QStringLiteral("%1-%2").arg(run.first).arg(run.last);
    }
    return runs.join(QLatin1Char(' ')).toStdString();
}

// The chains both editors run: erasing the head, the tail, the middle, and longer chains. Even
// seconds are keyframes of both clips: a cut at 1.99 s keeps or deletes from the keyframe at 2 s
// on, one at 2.01 s from the frame after it.
const QList<Chain> kEraseChains {
    { "delete head", { { Action::erase, 0, 1.55 } } },
    { "delete tail", { { Action::erase, 6.35, kEnd } } },
    { "delete middle", { { Action::erase, 3.05, 6.35 } } },
    { "delete head then cut the tail", { { Action::erase, 0, 1.55 }, { Action::erase, 3.05, kEnd } } },
    { "three edits", { { Action::erase, 2.45, 4.15 }, { Action::erase, 0, 0.85 }, { Action::erase, 5.25, kEnd } } },
    { "delete head up to a keyframe", { { Action::erase, 0, 1.99, Path::copy } } },
    { "delete tail from a keyframe", { { Action::erase, 5.99, kEnd, Path::copy } } },
    { "delete middle from keyframe to keyframe", { { Action::erase, 1.99, 5.99, Path::copy } } },
    { "delete head just past a keyframe", { { Action::erase, 0, 2.01 } } },
    { "delete tail just past a keyframe", { { Action::erase, 6.01, kEnd } } },
    { "delete middle from a keyframe to between keyframes", { { Action::erase, 1.99, 5.05 } } },
    { "delete middle from between keyframes to a keyframe", { { Action::erase, 3.05, 5.99 } } },
    { "copies, then a cut between keyframes of the copy",
        { { Action::erase, 0, 1.99, Path::copy }, { Action::erase, 3.99, kEnd, Path::copy },
            { Action::erase, 1.99, 2.55 } } },
};

// The trim editor also keeps a range.
const QList<Chain> kKeepChains {
    { "trim then erase", { { Action::keep, 1.15, 8.45 }, { Action::erase, 2.95, 4.65 } } },
    { "erase then trim", { { Action::erase, 2.95, 4.65 }, { Action::keep, 1.15, 6.85 } } },
    { "keep from keyframe to keyframe", { { Action::keep, 1.99, 7.99, Path::copy } } },
    { "keep from a keyframe to between keyframes", { { Action::keep, 1.99, 6.85 } } },
    { "keep from a keyframe to the end", { { Action::keep, 3.99, kEnd, Path::copy } } },
};

struct Clip {
    const char* name;
    ClipTiming timing;
};

const Clip kClips[] = {
    { "keyframe every second", { 30, 30 } },
    { "keyframe every two seconds", { 30, 60 } },
};

class FrameExactEdits : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        s_trim = new TrimEditorEnvironment(s_root->filePath(QStringLiteral("trim")));
        s_location = new services::FFmpegLocation(locationUnder(s_root->filePath(QStringLiteral("editor"))));
        for (const auto& clip : kClips) {
            makeFrameNumberedClip(clipPath(clip), kClipSeconds, QSize(320, 240), clip.timing);
        }
    }
    static void TearDownTestSuite()
    {
        delete s_trim;
        delete s_location;
        delete s_root;
    }

    static QString clipPath(const Clip& clip)
    {
        return s_root->filePath(QStringLiteral("gop%1.mp4").arg(clip.timing.keyframeInterval));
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
    // result frame by frame; returns the last result.
    template <typename RunEdit> static QString runChain(const Clip& clip, const Chain& chain, RunEdit runEdit)
    {
        QString current = clipPath(clip);
        auto pictures = picturesOf(current);
        for (const auto& asked : chain.edits) {
            const auto edit = offThePictures(asked, pictures);
            SCOPED_TRACE(QStringLiteral("edit %1..%2").arg(edit.from).arg(edit.to).toStdString());
            const auto expected = expectedAfter(pictures, edit, clip.timing.fps);
            const auto result = runEdit(current, edit, lengthOf(pictures, clip.timing.fps));
            if (result.isEmpty()) {
                ADD_FAILURE() << "the edit failed";
                return {};
            }
            pictures = picturesOf(result);
            const auto frames = framesOf(pictures);
            EXPECT_EQ(frames, expected) << "saved " << describe(frames) << ", expected " << describe(expected);
            const auto path = pathFrom(current, result);
            EXPECT_EQ(path, edit.path) << "the edit " << nameOf(path) << ", it should have " << nameOf(edit.path);
            current = result;
        }
        const auto publishedFrames = readFrameNumbers(published(current));
        EXPECT_EQ(withoutRepeats(publishedFrames), framesOf(pictures))
            << "published " << describe(publishedFrames) << ", saved " << describe(framesOf(pictures));
        return current;
    }

    static inline QTemporaryDir* s_root = nullptr;
    static inline TrimEditorEnvironment* s_trim = nullptr;
    static inline services::FFmpegLocation* s_location = nullptr;
    TempHome m_home;
};

TEST_F(FrameExactEdits, TimelineEditorDeletesExactlyTheSelectedClip)
{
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
    for (const auto& clip : kClips) {
        for (const auto& chain : kEraseChains) {
            SCOPED_TRACE(std::string(clip.name) + ", " + chain.name);
            runChain(clip, chain, deleteClip);
        }
    }
}

TEST_F(FrameExactEdits, TrimEditorKeepsAndErasesExactlyTheSelection)
{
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
    auto chains = kEraseChains;
    chains += kKeepChains;
    for (const auto& clip : kClips) {
        for (const auto& chain : chains) {
            SCOPED_TRACE(std::string(clip.name) + ", " + chain.name);
            trim_editor::VideoEditorNotifier notifier;
            notifier.addVideoFile(clipPath(clip));
            runChain(clip, chain, [&](const QString& input, const Edit& edit, double length) {
                return runEdit(notifier, input, edit, length);
            });
        }
    }
}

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
