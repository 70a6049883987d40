#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>

namespace vandrel::test_support {

// Frames per second as a fraction, as FFmpeg writes it ("30000/1001").
struct FrameRate {
    int numerator = 30;
    int denominator = 1;

    // When a frame starts, counted from the first one.
    double secondsOf(double frames) const { return frames * denominator / numerator; }
    QString text() const { return QStringLiteral("%1/%2").arg(numerator).arg(denominator); }
    friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

struct SyncedClipFormat {
    FrameRate rate;
    // A keyframe every so many frames and none in between.
    int keyframeInterval = 30;
    // H.264 keyframes after the first that are no IDR pictures, so that B-frames may refer across
    // them, as some cameras and encoders write.
    bool openGop = false;
    // The time stamped on the first packets, as a recording cut out of a stream carries.
    double startSeconds = 0;
};

// A clip whose pictures carry their frame numbers as readFrameNumbers reads them, and whose sound
// is a short click at every whole second of the pictures' clock: the click of second k starts as
// the picture of that moment does. Right before each click, from 40 ms to 10 ms before it, a
// softer beep of a pitch of its own tells which second's end is heard (beepHeard). H.264 with
// B-frames and AAC in MP4, as phones record.
// The test fails when FFmpeg does.
void makeSyncedClip(const QString& path, double seconds, QSize size, const SyncedClipFormat& format);

// The frame rate ffprobe reads off the first video stream's timestamps (its r_frame_rate); 0/0 when
// it reads none.
FrameRate frameRateOf(const QString& path);

// A picture as FFmpeg shows it (edit lists applied): its time in seconds from the start of the file,
// which is what FFmpeg's cuts measure by, and the frame number it carries.
struct ShownPicture {
    double seconds = 0;
    int frame = 0;
};

// The first audio stream as a player hears it: from the time of its first decoded sample on, one
// sample after the other. Times are seconds from the start of the file, on the pictures' clock.
struct HeardAudio {
    double start = 0;
    double duration = 0;
    double end() const { return start + duration; }
    // Where each click begins.
    QList<double> clicks;
    // One channel, every sample.
    QList<qint16> samples;
};

// The second whose beep sounds loudest between `from` and `to` (seconds on the pictures' clock);
// -1 when none is heard there.
int beepHeard(const HeardAudio& audio, double from, double to);

// The sound heard just before a join of two stretches of the original clip where the first ends
// within 10 ms of a whole second, so with that second's beep: which beep it should be and which
// one is heard (-1: none). `at` is the join's time.
struct JoinSound {
    double at = 0;
    int expected = 0;
    int heard = -1;
};

QList<JoinSound> soundsBeforeJoins(const QList<ShownPicture>& pictures, const HeardAudio& audio, FrameRate rate);

// "at 0.96 s: beep 3 where beep 1 belongs" for a failure message.
std::string describe(const QList<JoinSound>& joins);

// What FFmpeg reads off a video: every picture in the order it shows them, the sound, and the MD5
// of every video packet in decoding order with the parameter sets left out (a join repeats them
// inside every keyframe it copies). The test fails when FFmpeg cannot read them.
struct ClipReading {
    QList<ShownPicture> pictures;
    HeardAudio audio;
    QStringList videoPackets;
};

ClipReading readClip(const QString& path);

// How far from its picture a click is heard, in seconds: positive when late, negative when early,
// NaN when no click is heard near it.
struct ClickOffset {
    // The second of the original clip's clock the click marks.
    int second = 0;
    double offset = 0;
};

// The offset of every click that a stretch of consecutive original frames shows (a frame shown
// again right after itself continues it), leaving out those right at a cut, where a cut may have
// clipped the click. `rate` is the original clip's.
QList<ClickOffset> clickOffsets(const QList<ShownPicture>& pictures, const HeardAudio& audio, FrameRate rate);

// "second 3: +36 ms, second 5: not heard" for a failure message.
std::string describe(const QList<ClickOffset>& offsets);

} // namespace vandrel::test_support
