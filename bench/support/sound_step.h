#pragma once

// Whether a cut kept the sound in step with its pictures, counted on a frame-numbered clip whose
// sound is a short beep whenever the middle frame of a second is shown: each beep of the result is
// found, the frame that showed its moment in the clip is looked up in the result, and the two times
// compared. A copy cuts sound at whole AAC frames, so one of them (1,024 samples) is in step.

#include "bench/support/run_bare.h"
#include "tests/support/frame_numbered_clip.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>

namespace vandrel::bench {

inline constexpr int kBeepSampleRate = 44100;
inline constexpr double kAacFrameMs = 1024.0 * 1000.0 / kBeepSampleRate;

// Replaces the clip's sound by the beeps, copying its pictures; false when FFmpeg fails.
inline bool putBeepsUnder(const QString& ffmpeg, const QString& clip, double seconds)
{
    const auto beeps = clip + ".beeps.mp4";
    const bool made = runBare(ffmpeg,
        { "-v", "error", "-y", "-i", clip, "-f", "lavfi", "-i",
            QStringLiteral("aevalsrc='if(lt(mod(t-0.5,1),0.01),0.8*sin(2*PI*1000*t),0)':s=%1:d=%2")
                .arg(kBeepSampleRate)
                .arg(seconds),
            "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", beeps });
    return made && QFile::remove(clip) && QFile::rename(beeps, clip);
}

struct SoundStep {
    int beeps = 0;
    // The largest distance of a beep from its frame, in milliseconds.
    double worstMs = 0;
    // Beeps whose frame the result does not show: sound of deleted pictures.
    int astray = 0;

    bool inStep() const { return beeps > 0 && astray == 0 && worstMs <= kAacFrameMs; }
    QString text() const
    {
        if (beeps == 0) {
            return QStringLiteral("no beeps");
        }
        return QStringLiteral("%1 ms %2%3")
            .arg(worstMs, 0, 'f', 1)
            .arg(inStep() ? "ok" : "OFF")
            .arg(astray > 0 ? QStringLiteral(", %1 beeps of deleted frames").arg(astray) : QString());
    }
};

namespace detail {

// When each frame is shown, in the order they are decoded.
inline QList<double> frameTimesOf(const QString& path)
{
    QList<double> times;
    const auto output = outputOf("ffprobe",
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time", "-of",
            "csv=p=0", path });
    for (const auto& line : QString::fromUtf8(output.value_or(QByteArray())).split('\n', Qt::SkipEmptyParts)) {
        times << line.section(',', 0, 0).toDouble();
    }
    return times;
}

// Where each beep starts, on the same clock as the frames' times. A silence that ends without
// another starting after it is the end of the file, not a beep.
inline QList<double> beepsOf(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start("ffmpeg",
        { "-hide_banner", "-copyts", "-i", path, "-vn", "-af", "silencedetect=n=-30dB:d=0.3", "-f", "null", "-" });
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
        return {};
    }
    const auto log = QString::fromUtf8(ffmpeg.readAllStandardError());
    QList<double> ends;
    QList<double> beeps;
    auto events = QRegularExpression("silence_(start|end): ([-0-9.]+)").globalMatch(log);
    while (events.hasNext()) {
        const auto event = events.next();
        if (event.captured(1) == "start") {
            beeps << ends;
            ends.clear();
        } else {
            ends << event.captured(2).toDouble();
        }
    }
    return beeps;
}

} // namespace detail

inline SoundStep soundStepOf(const QString& path, int fps)
{
    const auto numbers = test_support::readFrameNumbers(path);
    const auto times = detail::frameTimesOf(path);
    const auto frames = std::min(numbers.size(), times.size());
    QHash<int, double> shownAt;
    for (qsizetype i = 0; i < frames; ++i) {
        shownAt.insert(numbers[i], times[i]);
    }
    SoundStep step;
    for (const double beep : detail::beepsOf(path)) {
        ++step.beeps;
        // The frame on screen when the beep starts names the second it belongs to.
        qsizetype showing = 0;
        while (showing + 1 < frames && times[showing + 1] <= beep) {
            ++showing;
        }
        const int second = frames > 0 ? int(std::lround(double(numbers[showing] - fps / 2) / fps)) : -1;
        const int frame = second * fps + fps / 2;
        if (!shownAt.contains(frame)) {
            ++step.astray;
            continue;
        }
        step.worstMs = std::max(step.worstMs, std::abs(beep - shownAt.value(frame)) * 1000.0);
    }
    return step;
}

} // namespace vandrel::bench
