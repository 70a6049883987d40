// Prints how long the timeline editor takes to delete a middle clip until the new video is ready to
// play, and to make the thumbnail strip of a long video, each against the same FFmpeg work started
// directly, with the ratio of the two; and how far the stream-copy cuts land from the frames asked.
//
//   bench_timeline_edit [strip seconds=600] [size=1280x720] [runs=3]

#include "app/services/media/ffmpeg_location.h"
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/qt_editor_player.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/video_entity.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/temp_home.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vandrel;
using namespace vandrel::timeline_editor;
using namespace std::chrono_literals;

namespace {

bool runBare(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The editor's way: the middle cut, the new step, and a player of the output that is ready.
double measureDelete(MediaProcessor& processor, const QString& clip)
{
    QElapsedTimer clock;
    clock.start();
    const auto step = VideoEntity(clip).split(20s).split(40s).withSelection(1);
    const auto out = QCoro::waitFor(processor.middleCut([](int) {}, clip, 40.0, 20.0));
    if (!out.succeeded()) {
        return -1;
    }
    const auto next = step.deleteClip(60s, 1, out.path);
    QtEditorPlayer player(next.file());
    const bool ready = QCoro::waitFor(player.initialize());
    const double ms = clock.nsecsElapsed() / 1e6;
    QFile::remove(out.path);
    return ready ? ms : -1;
}

double measureBareDelete(const QString& ffmpeg, const QString& clip, const QString& dir)
{
    const auto head = dir + "/head.mp4";
    const auto tail = dir + "/tail.mp4";
    const auto list = dir + "/list.txt";
    const auto joined = dir + "/joined.mp4";
    QElapsedTimer clock;
    clock.start();
    bool ok = runBare(ffmpeg, { "-y", "-i", clip, "-to", "20.0", "-c", "copy", "-avoid_negative_ts", "1", head })
        && runBare(ffmpeg, { "-y", "-noaccurate_seek", "-ss", "40.0", "-i", clip, "-c", "copy", tail });
    QFile file(list);
    ok = ok && file.open(QIODevice::WriteOnly);
    file.write(("file '" + head + "'\nfile '" + tail + "'").toUtf8());
    file.close();
    ok = ok && runBare(ffmpeg, { "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", joined });
    const double ms = clock.nsecsElapsed() / 1e6;
    return ok ? ms : -1;
}

// The strip's way: one FFmpeg run per thumbnail, one after another, until the last is in place.
double measureStrip(MediaProcessor& processor, const QString& clip, Duration duration)
{
    services::ValueNotifier<VideoTimeline> timeline { VideoTimeline {} };
    const VideoEntity step(clip);
    ThumbnailStripState strip(timeline, processor, step);
    QElapsedTimer clock;
    clock.start();
    timeline.setValue(VideoTimeline { duration, 4, 48 });
    QEventLoop loop;
    QObject::connect(&strip, &ThumbnailStripState::changed, &loop, [&] {
        if (!strip.isExtracting()) {
            loop.quit();
        }
    });
    if (strip.isExtracting()) {
        loop.exec();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    const auto made = step.thumbnails();
    const bool complete = made.size() == strip.expectedThumbnails() && !made.contains(QString());
    for (const auto& path : made) {
        QFile::remove(path);
    }
    return complete ? ms : -1;
}

// One bare run that writes the same frames (one every 5 s, at most 256 px wide).
double measureBareStrip(const QString& ffmpeg, const QString& clip, const QString& dir)
{
    QDir(dir).mkpath("strip");
    QElapsedTimer clock;
    clock.start();
    const bool ok = runBare(ffmpeg,
        { "-y", "-i", clip, "-an", "-vf", "select='not(mod(n\\,150))',scale='min(256,iw)':-1", "-fps_mode",
            "passthrough", dir + "/strip/%04d.jpg" });
    const double ms = clock.nsecsElapsed() / 1e6;
    QDir(dir + "/strip").removeRecursively();
    return ok ? ms : -1;
}

void printCutAccuracy(MediaProcessor& processor, const QString& dir)
{
    const auto clip = dir + "/accuracy.mp4";
    test_support::makeFrameNumberedClip(clip, 20.0, QSize(320, 240));
    std::printf("\nstream-copy cuts (30 fps, keyframe every 30 frames), frames kept beyond the request:\n");
    for (const double t : { 3.0, 3.5, 3.9 }) {
        const int frame = int(std::lround(t * 30));
        const auto tail = QCoro::waitFor(processor.edgeCut(true, {}, clip, t));
        const auto head = QCoro::waitFor(processor.edgeCut(false, {}, clip, t));
        if (!tail.succeeded() || !head.succeeded()) {
            std::printf("  cut at %.1f s failed\n", t);
            continue;
        }
        const auto tailFrames = test_support::readFrameNumbers(tail.path);
        const auto headFrames = test_support::readFrameNumbers(head.path);
        std::printf("  at %.1f s (frame %d): keep-tail starts at frame %d (%+d), keep-head ends at frame %d (%+d)\n", t,
            frame, tailFrames.value(0), frame - tailFrames.value(0), headFrames.value(headFrames.size() - 1),
            headFrames.value(headFrames.size() - 1) - (frame - 1));
        // A keep-head cut of a keep-tail output: the frames the first cut hid come back.
        const auto again = QCoro::waitFor(processor.edgeCut(false, {}, tail.path, 2.0));
        if (again.succeeded()) {
            const auto runs = test_support::runsOf(test_support::readFrameNumbers(again.path));
            std::printf("    then keep-head 2.0 s of that: frames %d..%d (asked %d..%d)\n", runs.value(0).first,
                runs.value(runs.size() - 1).last, frame, frame + 59);
            QFile::remove(again.path);
        }
        QFile::remove(tail.path);
        QFile::remove(head.path);
    }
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
    const int runs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 3;
    const auto sizeParts = sizeText.split('x');
    const QSize size(sizeParts.value(0).toInt(), sizeParts.value(1).toInt());

    test_support::TempHome home;
    QTemporaryDir dir;
    services::FFmpegLocation location;
    location.archivePath
        = QDir(QCoreApplication::applicationDirPath()).filePath(services::FFmpegLocation::archiveName());
    location.stagingPath = dir.filePath("staging/ffmpeg.zip");
    location.installFolder = dir.filePath("cache/ffmpeg");
    FFmpegMediaProcessorWindows processor(location);

    std::printf("making a 60 s and a %.0f s frame-numbered clip at %s...\n", stripSeconds, qPrintable(sizeText));
    const auto minute = dir.filePath("minute.mp4");
    const auto longClip = dir.filePath("long.mp4");
    test_support::makeFrameNumberedClip(minute, 60.0, size);
    test_support::makeFrameNumberedClip(longClip, stripSeconds, size);
    // The set-up unpacks once; the runs measure the work itself.
    QCoro::waitFor(processor.extractThumbnail(256, minute, 0.0));
    const QString ffmpeg = location.ffmpegPath();

    std::vector<double> editor;
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
        editor.push_back(measureDelete(processor, minute));
        bare.push_back(measureBareDelete(ffmpeg, minute, dir.path()));
    }
    std::printf("\ndelete a middle clip of a 60 s %s clip until the new video is ready (median of %d):\n",
        qPrintable(sizeText), runs);
    std::printf("  editor %.1f ms, bare cut+cut+join %.1f ms, ratio %.2f\n", median(editor), median(bare),
        median(editor) / median(bare));

    editor.clear();
    bare.clear();
    for (int i = 0; i < runs; ++i) {
        editor.push_back(measureStrip(processor, longClip, std::chrono::milliseconds(qint64(stripSeconds * 1000))));
        bare.push_back(measureBareStrip(ffmpeg, longClip, dir.path()));
    }
    std::printf("\nthumbnail strip of a %.0f s %s clip, one every 5 s (median of %d):\n", stripSeconds,
        qPrintable(sizeText), runs);
    std::printf("  editor %.1f ms, one bare ffmpeg run %.1f ms, ratio %.2f\n", median(editor), median(bare),
        median(editor) / median(bare));

    printCutAccuracy(processor, dir.path());
    return 0;
}
