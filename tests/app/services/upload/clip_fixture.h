#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vandrel::test_support {

// Short generated clips (FFmpeg test sources), so no binary fixture is checked in.
inline bool makeClip(const QString& path, double seconds = 3.0, const QString& size = QStringLiteral("320x240"))
{
    const QString duration = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size, duration), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=%1").arg(duration), QStringLiteral("-c:v"),
            QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-shortest"),
            QStringLiteral("file:") + path });
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0
        && QFile::exists(path);
}

// A file that looks like a video by name and is not one.
inline bool makeDamagedClip(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, '\x5a')) == 4096;
}

} // namespace vandrel::test_support
