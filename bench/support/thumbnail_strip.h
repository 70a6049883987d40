#pragma once

// The timeline editor's thumbnail strip (one thumbnail every 5 s, at most 256 px wide) and the
// single bare FFmpeg run that writes the same frames, which more than one benchmark compares.

#include "app/services/utility/value_notifier.h"
#include "app/timeline_editor/editor_duration.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/video_entity.h"
#include "app/timeline_editor/video_timeline.h"
#include "bench/support/run_bare.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vandrel::bench {

// The strip as the editor runs it, until its last thumbnail is in place; -1 when one is missing.
inline double measureStrip(
    timeline_editor::MediaProcessor& processor, const QString& clip, timeline_editor::Duration duration)
{
    using timeline_editor::ThumbnailStripState;
    services::ValueNotifier<timeline_editor::VideoTimeline> timeline { timeline_editor::VideoTimeline {} };
    const timeline_editor::VideoEntity step(clip);
    ThumbnailStripState strip(timeline, processor, step);
    QElapsedTimer clock;
    clock.start();
    timeline.setValue(timeline_editor::VideoTimeline { duration, 4, 48 });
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

// The same frames in one bare run (30 fps clip: every 150th frame), written below `dir` and removed
// again; -1 when the run fails. `leading` goes before the other arguments (a log level, say), so
// that each benchmark keeps the command line it has always measured.
inline double measureBareStrip(
    const QString& ffmpeg, const QString& clip, const QString& dir, const QStringList& leading)
{
    QDir(dir).mkpath("strip");
    const auto ms = timeBare(ffmpeg,
        leading
            + QStringList { "-y", "-i", clip, "-an", "-vf", "select='not(mod(n\\,150))',scale='min(256,iw)':-1",
                "-fps_mode", "passthrough", dir + "/strip/%04d.jpg" });
    QDir(dir + "/strip").removeRecursively();
    return ms.value_or(-1);
}

} // namespace vandrel::bench
