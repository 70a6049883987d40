/*
 * Finds free names for recording files and moves, copies and checks them. moveInto and copyInto
 * both pick their target through uniquePathIn, so each aims at a name not yet taken. concatList
 * writes the list format that the merge hands to ffmpeg's concat input.
 */
#include "app/recorder/recording_files.h"

#include "platform/plugins/camera/recording_file_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vandrel::recorder {

QString RecordingFiles::fileNameOf(const QString& path)
{
    // With no separator both indices are -1, so mid(0) returns the whole path; a trailing
    // separator gives an empty name.
    const auto separator = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(separator + 1);
}

QString RecordingFiles::uniquePathIn(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(fileName);
    if (!QFileInfo::exists(candidate)) {
        return QDir::toNativeSeparators(candidate);
    }
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    // completeBaseName keeps all but the last suffix: clip.part.mp4 becomes clip.part_1.mp4, then
    // clip.part_2.mp4.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The loop ends only when it reaches a name that does not exist.
    for (int n = 1;; ++n) {
        candidate = dir.filePath(base + QLatin1Char('_') + QString::number(n) + suffix);
        if (!QFileInfo::exists(candidate)) {
            return QDir::toNativeSeparators(candidate);
        }
    }
}

QString RecordingFiles::moveInto(const QString& path, const QString& folder)
{
    const QString target = uniquePathIn(folder, fileNameOf(path));
    // A move across volumes falls back to copy and remove inside QFile::rename.
    return QFile::rename(path, target) ? target : QString();
}

QString RecordingFiles::copyInto(const QString& path, const QString& folder)
{
    const QString target = uniquePathIn(folder, fileNameOf(path));
    return QFile::copy(path, target) ? target : QString();
}

bool RecordingFiles::isCompleteMp4(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only these three suffixes, compared in lower case, are checked for playability; every other
    // file counts as complete.
    if (suffix != QStringLiteral("mp4") && suffix != QStringLiteral("mov") && suffix != QStringLiteral("m4v")) {
        return true;
    }
    return platform::RecordingFileCheck::plays(path);
}

QString RecordingFiles::concatList(const QStringList& paths)
{
    QStringList lines;
    for (const auto& path : paths) {
        QString quoted = path;
        // Each ' closes the quote, adds an escaped quote and reopens it: it's.mp4 becomes file
        // 'it'\''s.mp4'.
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        lines.append(QStringLiteral("file '") + quoted + QLatin1Char('\''));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace vandrel::recorder
