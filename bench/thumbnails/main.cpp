// Prints what thumbnails cost.
//
// 1. The timeline editor's strip (one thumbnail every 5 s, at most 256 px wide) of a 60 s and a
//    long clip, against the fastest bare FFmpeg command that writes the same frames: one run that
//    decodes the clip once and keeps every 150th frame. The two alternate; the ratio's minimum,
//    median and maximum over the pairs are printed, and once the old way (one FFmpeg run per
//    thumbnail) for comparison.
// 2. The create page's six thumbnails of a 2 s clip at 1080p, 4K and 8192 x 8192: the time until the
//    last is written and the peak resident memory of the program and of its largest FFmpeg child.
//    Each size runs in a fresh process of this program, so the figures are its own.
//
//   bench_thumbnails [long clip seconds=600] [size=1280x720] [pairs=5]
//   bench_thumbnails --create <video>          (one measurement of part 2; used by the program itself)

#include "app/services/media/ffmpeg_location.h"
#include "app/services/video/video_thumbnail_desktop.h"
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/video_entity.h"
#include "bench/support/media_setup.h"
#include "bench/support/run_bare.h"
#include "bench/support/spread.h"
#include "bench/support/thumbnail_strip.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"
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

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace vandrel;
using namespace vandrel::timeline_editor;

namespace {

// The old way: one FFmpeg run per thumbnail, one after another.
double measureOneRunPerThumbnail(MediaProcessor& processor, const QString& clip, qint64 ms)
{
    const int count
        = int((ms + ThumbnailStripState::kThumbnailIntervalMs - 1) / ThumbnailStripState::kThumbnailIntervalMs);
    QStringList made;
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(processor.MediaProcessor::extractThumbnails(
        ThumbnailStripState::kThumbnailMaxWidth, clip, 5.0, count,
        [&](int, MediaResult result) { made << result.path; }, std::make_shared<platform::CancelToken>()));
    const double elapsed = clock.nsecsElapsed() / 1e6;
    for (const auto& path : made) {
        QFile::remove(path);
    }
    return made.size() == count && !made.contains(QString()) ? elapsed : -1;
}

void benchStrip(MediaProcessor& processor, const QString& ffmpeg, const QString& clip, double seconds,
    const QString& size, int pairs, const QString& dir)
{
    const auto ms = qint64(seconds * 1000);
    std::vector<double> ratios;
    std::vector<double> strip;
    std::vector<double> bare;
    for (int i = 0; i < pairs; ++i) {
        strip.push_back(bench::measureStrip(processor, clip, fromMilliseconds(ms)));
        bare.push_back(bench::measureBareStrip(ffmpeg, clip, dir, { "-v", "error" }));
        ratios.push_back(strip.back() > 0 && bare.back() > 0 ? strip.back() / bare.back() : -1);
    }
    const auto r = bench::spreadOf(ratios);
    const auto s = bench::spreadOf(strip);
    const auto b = bench::spreadOf(bare);
    std::printf("strip of a %.0f s %s clip (%d pairs):\n", seconds, qPrintable(size), pairs);
    std::printf("  program %.0f ms (min %.0f, max %.0f), bare one run %.0f ms (min %.0f, max %.0f)\n", s.median, s.min,
        s.max, b.median, b.min, b.max);
    std::printf("  ratio min %.2f, median %.2f, max %.2f\n", r.min, r.median, r.max);
    const double old = measureOneRunPerThumbnail(processor, clip, ms);
    std::printf("  one FFmpeg run per thumbnail (once): %.0f ms, %.2f x the median bare run\n", old, old / b.median);
    std::fflush(stdout);
}

// Part 2, in this process: the create page's six thumbnails of one video.
int measureCreate(const QString& video)
{
    services::VideoThumbnailDesktop thumbnails(std::make_shared<platform::FFmpegFrameExtractor>());
    int made = 0;
    bool done = false;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    thumbnails.createThumbnails(6, video,
        { [&](const QString& path) {
             ++made;
             QFile::remove(path);
         },
            {},
            [&] {
                done = true;
                loop.quit();
            } });
    if (!done) {
        loop.exec();
    }
    const double elapsed = clock.nsecsElapsed() / 1e6;
    rusage self {};
    rusage children {};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("%d thumbnails in %.0f ms, peak resident: program %.0f MB, largest FFmpeg child %.0f MB\n", made,
        elapsed, self.ru_maxrss / 1024.0, children.ru_maxrss / 1024.0);
    return made == 6 ? 0 : 1;
}

void benchCreate(const QString& ffmpeg, const QString& dir)
{
    std::printf("\ncreate page, six thumbnails of a 2 s clip (each in a fresh process):\n");
    std::fflush(stdout);
    const QList<std::pair<const char*, const char*>> sizes { { "1080p", "1920x1080" }, { "4K", "3840x2160" },
        { "8192x8192", "8192x8192" } };
    for (const auto& [name, size] : sizes) {
        const QString clip = QDir(dir).filePath(QStringLiteral("create_%1.mp4").arg(size));
        if (!bench::runBare(ffmpeg,
                { "-v", "error", "-y", "-f", "lavfi", "-i",
                    QStringLiteral("testsrc2=size=%1:rate=25:duration=2").arg(size), "-c:v", "libx264", "-preset",
                    "ultrafast", "-pix_fmt", "yuv420p", clip })) {
            std::printf("  %s: cannot make the clip\n", name);
            continue;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), { "--create", clip });
        child.waitForFinished(-1);
        std::printf("  %s: %s", name, child.readAllStandardOutput().constData());
        std::fflush(stdout);
        QFile::remove(clip);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const auto arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--create")) {
        test_support::TempHome home;
        return measureCreate(arguments[2]);
    }
    const double longSeconds = arguments.size() > 1 ? arguments[1].toDouble() : 600.0;
    const QString sizeText = arguments.size() > 2 ? arguments[2] : QStringLiteral("1280x720");
    const int pairs = arguments.size() > 3 ? std::max(1, arguments[3].toInt()) : 5;
    const QSize size = bench::sizeOf(sizeText);

    test_support::TempHome home;
    QTemporaryDir dir;
    const auto location = bench::bundledFFmpegBelow(dir.path());
    FFmpegMediaProcessorWindows processor(location);

    std::printf("making a 60 s and a %.0f s frame-numbered clip at %s...\n", longSeconds, qPrintable(sizeText));
    std::fflush(stdout);
    const auto minute = dir.filePath("minute.mp4");
    const auto longClip = dir.filePath("long.mp4");
    test_support::makeFrameNumberedClip(minute, 60.0, size);
    test_support::makeFrameNumberedClip(longClip, longSeconds, size);
    // The set-up unpacks once; the runs measure the work itself.
    QCoro::waitFor(processor.extractThumbnail(256, minute, 0.0));
    const QString ffmpeg = location.ffmpegPath();

    benchStrip(processor, ffmpeg, minute, 60.0, sizeText, pairs, dir.path());
    benchStrip(processor, ffmpeg, longClip, longSeconds, sizeText, pairs, dir.path());
    benchCreate(ffmpeg, dir.path());
    return 0;
}
