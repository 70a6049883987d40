#include "tests/support/synced_clip.h"

#include "tests/support/frame_numbered_clip.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vandrel::test_support {

namespace {

constexpr int kSampleRate = 44100;
// Loud enough to stand far above what AAC leaves in the silence, short enough that a cut rarely
// clips it.
constexpr double kClickLevel = 0.7;
constexpr double kClickSeconds = 0.01;
// A click starts where the sound first reaches half its level after this much quiet.
constexpr double kQuietBeforeClick = 0.2;
// AAC cuts by frames of 1024 samples, so a cut may clip a click up to a frame and a little away.
constexpr double kNearACut = 0.05;
// Farther from its picture than this, a click is not taken for that picture's.
constexpr double kFarthestClick = 0.4;
// Beeps stay below the level a click is found at, and far from its pitch.
constexpr double kBeepLevel = 0.2;
constexpr double kBeepStart = 0.04;
constexpr double kBeepEnd = 0.01;
constexpr double kBeepPitch = 2000;
constexpr double kBeepPitchStep = 150;
// Where a beep is listened for, from its start: its middle, so that sound moved by up to half an
// AAC frame either way is still measured inside it.
constexpr double kListenFrom = 0.005;
constexpr double kListenTo = 0.025;
// A beep at a tenth of its level is heard; AAC leaves far less than that in the silence.
constexpr double kHeardLevel = kBeepLevel / 10;

struct Run {
    bool ok = false;
    QByteArray standardOutput;
    QString standardError;
};

Run runFFmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), arguments);
    Run run;
    run.ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    if (!run.ok) {
        ADD_FAILURE() << "ffmpeg " << arguments.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << run.standardError.right(2000).toStdString();
    }
    return run;
}

// The value of `key:` in FFmpeg's showinfo and ashowinfo lines, one per frame.
QList<double> valuesOf(const QString& log, const QString& key)
{
    const QRegularExpression pattern(QStringLiteral(R"(\b%1:\s*(-?[0-9.]+))").arg(key));
    QList<double> values;
    for (auto match = pattern.globalMatch(log); match.hasNext();) {
        values << match.next().captured(1).toDouble();
    }
    return values;
}

} // namespace

void makeSyncedClip(const QString& path, double seconds, QSize size, const SyncedClipFormat& format)
{
    // Frame numbers as 8x2 blocks, bit i at column i % 8 and row i / 8, the layout readFrameNumbers
    // reads.
    const auto video = QStringLiteral("color=c=black:s=8x2:r=%1,format=gray,"
                                      "geq=lum='if(mod(floor(N/pow(2,X+8*Y)),2),235,16)',"
                                      "scale=%2:%3:flags=neighbor,format=yuv420p")
                           .arg(format.rate.text())
                           .arg(size.width())
                           .arg(size.height());
    const auto duration = QString::number(seconds, 'f', 6);
    const auto clicks = QStringLiteral("aevalsrc='%1*sin(2*PI*1000*t)*lt(mod(t\\,1)\\,%2)"
                                       "+%5*sin(2*PI*(%6+%7*ceil(t))*t)*between(mod(t\\,1)\\,%8\\,%9)':s=%3:d=%4")
                            .arg(kClickLevel)
                            .arg(kClickSeconds)
                            .arg(kSampleRate)
                            .arg(duration)
                            .arg(kBeepLevel)
                            .arg(kBeepPitch)
                            .arg(kBeepPitchStep)
                            .arg(1 - kBeepStart)
                            .arg(1 - kBeepEnd);
    QStringList arguments { "-v", "error", "-y", "-f", "lavfi", "-i", video, "-f", "lavfi", "-i", clicks, "-c:v",
        "libx264", "-preset", "veryfast", "-g", QString::number(format.keyframeInterval), "-keyint_min",
        QString::number(format.keyframeInterval), "-sc_threshold", "0", "-pix_fmt", "yuv420p" };
    if (format.openGop) {
        arguments << "-x264-params"
                  << "bframes=3:b-pyramid=normal:open-gop=1";
    }
    arguments << "-c:a"
              << "aac"
              << "-t" << duration;
    if (format.startSeconds != 0) {
        arguments << "-output_ts_offset" << QString::number(format.startSeconds, 'f', 6);
    }
    runFFmpeg(arguments << path);
}

FrameRate frameRateOf(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=r_frame_rate", "-of",
            "default=noprint_wrappers=1:nokey=1", path });
    EXPECT_TRUE(process.waitForFinished(120000) && process.exitCode() == 0) << path.toStdString();
    const auto parts = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char('/'));
    return parts.size() == 2 ? FrameRate { parts[0].toInt(), parts[1].toInt() } : FrameRate { 0, 0 };
}

namespace {

HeardAudio heard(const QByteArray& pcm, double start)
{
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const auto count = pcm.size() / qsizetype(sizeof(qint16));
    HeardAudio audio;
    audio.start = start;
    audio.duration = double(count) / kSampleRate;
    audio.samples = QList<qint16>(samples, samples + count);
    const double threshold = kClickLevel / 2 * std::numeric_limits<qint16>::max();
    const auto quiet = qsizetype(kQuietBeforeClick * kSampleRate);
    qsizetype lastLoud = -quiet - 1;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(double(samples[i])) < threshold) {
            continue;
        }
        if (i - lastLoud > quiet) {
            audio.clicks << audio.start + double(i) / kSampleRate;
        }
        lastLoud = i;
    }
    return audio;
}

} // namespace

ClipReading readClip(const QString& path)
{
    ClipReading reading;
    const auto frames = readFrameNumbers(path);
    // Everything else in one run: each FFmpeg start costs more than reading a short clip does.
    QTemporaryDir dir;
    const auto pcm = dir.filePath(QStringLiteral("audio.raw"));
    const auto run = runFFmpeg({ "-v", "info", "-nostats", "-i", path, "-map", "0:v:0", "-vf", "showinfo", "-f", "null",
        "-", "-map", "0:a:0", "-af", "ashowinfo", "-ac", "1", "-ar", QString::number(kSampleRate), "-f", "s16le", pcm,
        "-map", "0:v:0", "-c", "copy", "-bsf:v", "filter_units=remove_types=7|8", "-f", "framemd5", "-" });
    QString pictureLog;
    QString soundLog;
    for (const auto& line : run.standardError.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Parsed_showinfo_"))) {
            pictureLog += line;
        } else if (line.contains(QLatin1String("Parsed_ashowinfo_"))) {
            soundLog += line;
        }
    }
    const auto times = valuesOf(pictureLog, QStringLiteral("pts_time"));
    EXPECT_EQ(times.size(), frames.size()) << path.toStdString();
    for (qsizetype i = 0; i < std::min(times.size(), frames.size()); ++i) {
        reading.pictures << ShownPicture { times[i], frames[i] };
    }
    const auto soundStarts = valuesOf(soundLog, QStringLiteral("pts_time"));
    QFile samples(pcm);
    if (soundStarts.isEmpty() || !samples.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no sound in " << path.toStdString();
    } else {
        reading.audio = heard(samples.readAll(), soundStarts.first());
    }
    for (const auto& line : QString::fromUtf8(run.standardOutput).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            reading.videoPackets << line.section(QLatin1Char(','), -1).trimmed();
        }
    }
    return reading;
}

QList<ClickOffset> clickOffsets(const QList<ShownPicture>& pictures, const HeardAudio& audio, FrameRate rate)
{
    QList<ClickOffset> offsets;
    for (qsizetype first = 0; first < pictures.size();) {
        // A picture shown twice in a row does not break the stretch: a constant frame rate fills up
        // that way, and the sound still belongs where each frame starts.
        auto last = first;
        while (last + 1 < pictures.size() && pictures[first].frame >= 0
            && pictures[last + 1].frame - pictures[last].frame >= 0
            && pictures[last + 1].frame - pictures[last].frame <= 1) {
            ++last;
        }
        const double from = rate.secondsOf(pictures[first].frame) + kNearACut;
        const double to = rate.secondsOf(pictures[last].frame + 1) - kNearACut;
        for (auto second = int(std::ceil(from)); pictures[first].frame >= 0 && second <= to; ++second) {
            // The picture on screen as the click starts, and how far into it the click does.
            const auto frame = int(qint64(second) * rate.numerator / rate.denominator);
            const auto shown = std::find_if(pictures.begin() + first, pictures.begin() + last + 1,
                [&](const ShownPicture& picture) { return picture.frame == frame; });
            const double expected = shown->seconds + second - rate.secondsOf(frame);
            const auto nearest = std::min_element(audio.clicks.begin(), audio.clicks.end(),
                [&](double a, double b) { return std::abs(a - expected) < std::abs(b - expected); });
            const bool heard = nearest != audio.clicks.end() && std::abs(*nearest - expected) < kFarthestClick;
            offsets << ClickOffset { second, heard ? *nearest - expected : std::nan("") };
        }
        first = last + 1;
    }
    return offsets;
}

int beepHeard(const HeardAudio& audio, double from, double to)
{
    const auto first = std::max<qsizetype>(0, std::llround((from - audio.start) * kSampleRate));
    const auto last = std::min<qsizetype>(audio.samples.size(), std::llround((to - audio.start) * kSampleRate));
    if (last - first < 2) {
        return -1;
    }
    // The level of each beep's pitch in the window (Goertzel), up to the clip's last second.
    int loudest = -1;
    double loudestLevel = kHeardLevel;
    for (int second = 0; second <= 60; ++second) {
        const double coefficient = 2 * std::cos(2 * M_PI * (kBeepPitch + kBeepPitchStep * second) / kSampleRate);
        double previous = 0;
        double beforePrevious = 0;
        for (auto i = first; i < last; ++i) {
            const double current = double(audio.samples[i]) / std::numeric_limits<qint16>::max()
                + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power
            = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        const double level = 2 * std::sqrt(std::max(power, 0.0)) / double(last - first);
        if (level > loudestLevel) {
            loudest = second;
            loudestLevel = level;
        }
    }
    return loudest;
}

QList<JoinSound> soundsBeforeJoins(const QList<ShownPicture>& pictures, const HeardAudio& audio, FrameRate rate)
{
    QList<JoinSound> joins;
    for (qsizetype i = 0; i + 1 < pictures.size(); ++i) {
        if (pictures[i + 1].frame - pictures[i].frame <= 1) {
            continue;
        }
        const double end = rate.secondsOf(pictures[i].frame + 1);
        const auto second = int(std::lround(end));
        if (std::abs(end - second) > kBeepEnd) {
            continue;
        }
        // The beep as it lies before the join, the join being where the stretch's last picture ends.
        const double beep = pictures[i + 1].seconds - (end - second) - kBeepStart;
        joins << JoinSound { pictures[i + 1].seconds, second, beepHeard(audio, beep + kListenFrom, beep + kListenTo) };
    }
    return joins;
}

std::string describe(const QList<JoinSound>& joins)
{
    QStringList parts;
    for (const auto& join : joins) {
        parts << QStringLiteral("at %1 s: %2 where beep %3 belongs")
                     .arg(join.at, 0, 'f', 3)
                     .arg(join.heard < 0 ? QStringLiteral("no beep") : QStringLiteral("beep %1").arg(join.heard))
                     .arg(join.expected);
    }
    return parts.join(QStringLiteral(", ")).toStdString();
}

std::string describe(const QList<ClickOffset>& offsets)
{
    QStringList parts;
    for (const auto& click : offsets) {
        parts << (std::isnan(click.offset) ? QStringLiteral("second %1: not heard").arg(click.second)
                                           : QStringLiteral("second %1: %2%3 ms")
                                                 .arg(click.second)
                                                 .arg(click.offset > 0 ? QStringLiteral("+") : QString())
                                                 .arg(std::lround(click.offset * 1000)));
    }
    return parts.join(QStringLiteral(", ")).toStdString();
}

} // namespace vandrel::test_support
