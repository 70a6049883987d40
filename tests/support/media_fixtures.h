#pragma once

#include "app/services/media/ffmpeg_location.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vandrel::test_support {

// Runs a program to its end and returns its standard output; the test fails when it does not exit 0.
QByteArray runToEnd(const QString& program, const QStringList& arguments);

// A clip from FFmpeg's test sources: testsrc2 video with a sine tone, H.264/AAC in MP4.
void makeClip(const QString& path, double seconds, const QString& size = QStringLiteral("320x240"));
// The same pictures as a raw H.264 stream, which carries no container duration.
void makeRawStream(const QString& path, double seconds);

// "codec_type:codec_name" of every stream, as the system's ffprobe sees it.
QStringList streamsOf(const QString& path);

// The archive the build puts beside the executables.
QString builtArchive();

// A location whose staging and install folders lie below root.
services::FFmpegLocation locationUnder(const QString& root, const QString& archive = builtArchive());

// Command lines of running processes that mention the text.
QStringList processesMentioning(const QString& text);

// Process ids of this program's children running the named program ("ffmpeg"), including those
// that have ended but were not waited for.
QList<qint64> childProcessesNamed(const QString& name);

} // namespace vandrel::test_support
