#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace vandrel::test_support {

// How the numbered clip is encoded: frames per second and a keyframe every `keyframeInterval`
// frames, with no scene-cut keyframes in between.
struct ClipTiming {
    int fps = 30;
    int keyframeInterval = 30;
};

// A clip whose every picture shows its own frame number as a 8x2 grid of black and white blocks
// (bit i of the number at column i % 8, row i / 8), large enough to survive H.264 at any size we
// use. By default 30 fps with a keyframe every second; B-frames and a sine tone, so a stream-copy
// cut behaves as it does on a phone recording. Frame numbers run from 0 to 65535.
// Throws std::runtime_error when FFmpeg fails.
void makeFrameNumberedClip(
    const QString& path, double seconds, QSize size = QSize(320, 240), ClipTiming timing = ClipTiming());

// Frames the clip generator writes for a duration.
int frameNumberedClipFrames(double seconds, int fps = 30);

// Decodes every picture of a video as shown (edit lists applied, no frames dropped or repeated) and
// reads back the number each carries; -1 for a picture whose blocks are neither clearly black nor
// clearly white. Throws std::runtime_error when FFmpeg cannot read the file.
QList<int> readFrameNumbers(const QString& path);

// A run of consecutive source frames that survived an edit, both ends included.
struct FrameRun {
    int first = 0;
    int last = 0;

    int count() const { return last - first + 1; }
    friend bool operator==(const FrameRun&, const FrameRun&) = default;
};

// Splits a sequence of frame numbers into its runs of consecutive numbers, in order.
QList<FrameRun> runsOf(const QList<int>& frames);

// The container duration in milliseconds as ffprobe reports it; -1 when it reports none.
qint64 probeDurationMs(const QString& path);

} // namespace vandrel::test_support
