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
    const auto clicks = QStringLiteral("aevalsrc='%1*sin(2*PI*1000*t)*lt(mod(t\\,1)\\,%2)':s=%3:d=%4")
                            .arg(kClickLevel)
                            .arg(kClickSeconds)
                            .arg(kSampleRate)
                            .arg(duration);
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
