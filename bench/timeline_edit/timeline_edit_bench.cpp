// Prints how long the timeline editor takes to delete a clip (the first one, and one in the middle),
// against the fastest single bare FFmpeg command that gives the same frames and sound, run
// alternately with it; the ratio's min/median/max, how many frames each result differs from the
// selection by (decoded frames of a clip whose frames carry their numbers, keyframes every 2 s, cut
// points between frames, off the keyframes and right before them), and how far its sound strays
// from its pictures. Then the thumbnail strip of a long video against one bare FFmpeg run that
// writes the same frames.
//
//   bench_timeline_edit [strip seconds=600, 0 skips it] [size=1280x720] [pairs=5]

#include "app/services/media/ffmpeg_location.h"
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/video_entity.h"
#include "bench/support/bare_cut.h"
#include "bench/support/frame_difference.h"
#include "bench/support/media_setup.h"
#include "bench/support/run_bare.h"
#include "bench/support/sound_step.h"
#include "bench/support/spread.h"
#include "bench/support/thumbnail_strip.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/temp_home.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace vandrel;
using namespace vandrel::timeline_editor;
using namespace std::chrono_literals;

namespace {

constexpr int kFps = 30;

// A delete of the clip from `from` to `to` seconds (to < 0: to the end). At keyframes both cut
// points lie right before one, where the editor copies.
struct Delete {
    const char* name;
    double from;
    double to;
    bool atKeyframes = false;
};

QList<int> expectedFrames(const Delete& cut, int frames)
{
    QList<int> kept;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kFps;
        if (t < cut.from || (cut.to >= 0 && t >= cut.to)) {
            kept << i;
        }
    }
    return kept;
}

// The editor's way: the command the page picks for the selected clip, to its new file.
std::optional<double> measureEditor(MediaProcessor& processor, const QString& clip, const Delete& cut, QString& output)
{
    QElapsedTimer clock;
    clock.start();
    const auto out = cut.from == 0 ? QCoro::waitFor(processor.edgeCut(
                         true, [](int) {}, clip, cut.to))
                                   : QCoro::waitFor(processor.middleCut([](int) {}, clip, cut.to, cut.from));
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!out.succeeded()) {
        return std::nullopt;
    }
    output = out.path;
    return ms;
}

// The fastest single command with the same frames and sound: off the keyframes one encode that
// seeks the kept part, or both kept parts as two inputs joined by the concat filter; at the
// keyframes one copy of the kept parts by the concat demuxer.
std::optional<double> measureBare(const QString& ffmpeg, const QString& clip, const Delete& cut,
    const QList<bench::Keyframe>& keyframes, const QString& output)
{
    const auto tail = bench::KeptPart { cut.to, std::nullopt };
    const auto kept = cut.from == 0 ? QList { tail } : QList { bench::KeptPart { 0, cut.from }, tail };
    const auto arguments
        = cut.atKeyframes ? bench::bareCopyOf(clip, kept, keyframes, output) : bench::bareEncodeOf(clip, kept, output);
    return arguments ? bench::timeBare(ffmpeg, *arguments) : std::nullopt;
}

bool compareDelete(MediaProcessor& processor, const QString& ffmpeg, const QString& clip,
    const QList<bench::Keyframe>& keyframes, int frames, const Delete& cut, int pairs, const QString& dir)
{
    const auto expected = expectedFrames(cut, frames);
    std::vector<double> ratios;
    std::vector<double> editorTimes;
    std::vector<double> bareTimes;
    bench::FrameDifference editorDifference;
    bench::FrameDifference bareDifference;
    bench::SoundStep editorSound;
    bench::SoundStep bareSound;
    const auto bareOutput = dir + "/bare.mp4";
    for (int i = 0; i < pairs; ++i) {
        QString output;
        const auto editor = measureEditor(processor, clip, cut, output);
        const auto bare = measureBare(ffmpeg, clip, cut, keyframes, bareOutput);
        if (!editor || !bare) {
            std::fprintf(stderr, "%s: a run failed\n", cut.name);
            return false;
        }
        if (i == 0) {
            editorDifference = bench::differenceOf(output, expected);
            bareDifference = bench::differenceOf(bareOutput, expected);
            editorSound = bench::soundStepOf(output, kFps);
            bareSound = bench::soundStepOf(bareOutput, kFps);
        }
        QFile::remove(output);
        editorTimes.push_back(*editor);
        bareTimes.push_back(*bare);
        ratios.push_back(*editor / *bare);
    }
    const auto ratio = bench::spreadOf(ratios);
    std::printf("%-14s editor %8.1f ms  bare %8.1f ms  ratio min %.2f median %.2f max %.2f  "
                "frames off the selection: editor +%d deleted -%d kept, bare +%d -%d (of %d kept)  "
                "sound, farthest beep from its frame: editor %s, bare %s\n",
        cut.name, bench::spreadOf(editorTimes).median, bench::spreadOf(bareTimes).median, ratio.min, ratio.median,
        ratio.max, editorDifference.extra, editorDifference.missing, bareDifference.extra, bareDifference.missing,
        int(expected.size()), qPrintable(editorSound.text()), qPrintable(bareSound.text()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    QApplication app(argc, argv);
    const double stripSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 600.0;
    const auto sizeText = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("1280x720");
    const int pairs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;
    const QSize size = bench::sizeOf(sizeText);

    test_support::TempHome home;
    QTemporaryDir dir;
    const auto location = bench::bundledFFmpegBelow(dir.path());
    FFmpegMediaProcessorWindows processor(location);

    std::printf("making a 60 s frame-numbered clip at %s, a keyframe every 2 s...\n", qPrintable(sizeText));
    const auto minute = dir.filePath("minute.mp4");
    test_support::makeFrameNumberedClip(minute, 60.0, size, { kFps, 2 * kFps });
    // The set-up unpacks once; the runs measure the work itself.
    QCoro::waitFor(processor.extractThumbnail(256, minute, 0.0));
    const QString ffmpeg = location.ffmpegPath();
    const auto keyframes = bench::keyframesOf(location.ffprobePath(), minute);
    if (!bench::putBeepsUnder(ffmpeg, minute, 60.0) || keyframes.isEmpty()) {
        std::fprintf(stderr, "cannot prepare %s\n", qPrintable(minute));
        return 1;
    }

    std::printf("\ndelete a clip of the 60 s clip, editor and bare alternately, %d pairs:\n", pairs);
    const Delete cuts[] = { { "first clip", 0, 20.35 }, { "middle clip", 20.35, 40.65 },
        { "first at key", 0, 19.99, true }, { "middle at keys", 19.99, 39.99, true } };
    for (const auto& cut : cuts) {
        if (!compareDelete(processor, ffmpeg, minute, keyframes, test_support::frameNumberedClipFrames(60.0), cut,
                pairs, dir.path())) {
            return 1;
        }
    }
    if (stripSeconds <= 0) {
        return 0;
    }

    const auto longClip = dir.filePath("long.mp4");
    test_support::makeFrameNumberedClip(longClip, stripSeconds, size);
    std::vector<double> editor;
    std::vector<double> bare;
    for (int i = 0; i < pairs; ++i) {
        editor.push_back(
            bench::measureStrip(processor, longClip, std::chrono::milliseconds(qint64(stripSeconds * 1000))));
        bare.push_back(bench::measureBareStrip(ffmpeg, longClip, dir.path(), {}));
    }
    std::printf("\nthumbnail strip of a %.0f s %s clip, one every 5 s (median of %d):\n", stripSeconds,
        qPrintable(sizeText), pairs);
    const double editorMedian = bench::spreadOf(editor).median;
    const double bareMedian = bench::spreadOf(bare).median;
    std::printf("  editor %.1f ms, one bare ffmpeg run %.1f ms, ratio %.2f\n", editorMedian, bareMedian,
        editorMedian / bareMedian);
    return 0;
}
