/*
 * Helpers for media tests. Every tool runs through runToEnd, which records Google Test failures
 * instead of throwing and still returns whatever the program printed. makeClip and makeRawStream
 * generate inputs, and streamsOf summarises ffprobe's JSON. builtArchive and locationUnder
 * assemble FFmpegLocation paths. The last two functions scan /proc, so they work only where it
 * exists, as on Linux.
 */
#include "tests/support/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace vandrel::test_support {

QByteArray runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The timeout is 120 s. A timeout or failure is only recorded, so the test continues with
    // whatever output there is.
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().right(2000).toStdString();
    return process.readAllStandardOutput();
}

void makeClip(const QString& path, double seconds, const QString& size)
{
    const auto duration = QString::number(seconds);
    // -shortest ends the file at the shorter of the two streams.
    runToEnd("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + duration, "-f",
            "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + duration, "-c:v", "libx264", "-preset",
            "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path });
}

void makeRawStream(const QString& path, double seconds)
{
    // "-f h264" writes the bare H.264 stream with no container around it.
    runToEnd("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i",
            "testsrc2=size=320x240:rate=25:duration=" + QString::number(seconds), "-c:v", "libx264", "-preset",
            "ultrafast", "-f", "h264", path });
}

QStringList streamsOf(const QString& path)
{
    const auto output = runToEnd("ffprobe", { "-v", "quiet", "-print_format", "json", "-show_streams", path });
    QStringList streams;
    // Output that does not parse gives an empty list. A typical clip gives "video:h264" and
    // "audio:aac".
    for (const auto& stream : QJsonDocument::fromJson(output).object().value("streams").toArray()) {
        streams << stream.toObject().value("codec_type").toString() + ":"
                + stream.toObject().value("codec_name").toString();
    }
    return streams;
}

QString builtArchive()
{
    // With VANDREL_OUTPUT_DIR unset, QDir's empty path resolves to the current directory.
    return QDir(qEnvironmentVariable("VANDREL_OUTPUT_DIR")).filePath(services::FFmpegLocation::archiveName());
}

services::FFmpegLocation locationUnder(const QString& root, const QString& archive)
{
    services::FFmpegLocation location;
    location.archivePath = archive;
    // Staging and install paths lie under root, keeping each test's files apart.
    location.stagingPath = QDir(root).filePath("tmp/ffmpeg/ffmpeg.zip");
    location.installFolder = QDir(root).filePath("cache/ffmpeg");
    return location;
}

QStringList processesMentioning(const QString& text)
{
    QStringList found;
    // Non-numeric entries such as "self" are included; any whose cmdline cannot be opened are
    // skipped. Arguments are NUL-separated, so they are joined with spaces before matching.
    for (const auto& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly)) {
            continue;
        }
        const auto line = QString::fromUtf8(cmdline.readAll().replace('\0', ' '));
        if (line.contains(text)) {
            found << line;
        }
    }
    return found;
}

QList<qint64> childProcessesNamed(const QString& name)
{
    QList<qint64> found;
    const auto self = QByteArray::number(QCoreApplication::applicationPid());
    for (const auto& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold spaces and parentheses, the rest does not.
        const auto line = stat.readAll();
        const auto open = line.indexOf('(');
        const auto close = line.lastIndexOf(')');
        if (open < 0 || close < open) {
            continue;
        }
        // Skipping ") " leaves the state as field 0 and the parent pid as field 1; "1234 (ffmpeg)
        // S 999 ..." gives "S" and "999".
        const auto fields = line.mid(close + 2).split(' ');
        // Matches only direct children of this process with exactly this name. Ended children that
        // were not waited for keep a stat entry, so they are found too.
        if (fields.size() > 1 && fields.at(1) == self && line.mid(open + 1, close - open - 1) == name.toUtf8()) {
            found << pid.toLongLong();
        }
    }
    return found;
}

} // namespace vandrel::test_support
