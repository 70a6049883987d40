#include "app/recorder/recording_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vandrel::recorder {

QString RecordingFiles::fileNameOf(const QString& path)
{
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
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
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
    if (suffix != QStringLiteral("mp4") && suffix != QStringLiteral("mov") && suffix != QStringLiteral("m4v")) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 end = file.size();
    qint64 offset = 0;
    bool haveIndex = false;
    bool haveMedia = false;
    while (offset < end) {
        if (!file.seek(offset)) {
            return false;
        }
        const QByteArray header = file.read(16);
        if (header.size() < 8) {
            return false;
        }
        auto bigEndian = [&](int at, int bytes) {
            quint64 value = 0;
            for (int i = 0; i < bytes; ++i) {
                value = (value << 8) | quint8(header.at(at + i));
            }
            return value;
        };
        quint64 size = bigEndian(0, 4);
        const QByteArray type = header.mid(4, 4);
        if (size == 1) {
            if (header.size() < 16) {
                return false;
            }
            size = bigEndian(8, 8);
        } else if (size == 0) {
            size = quint64(end - offset);
        }
        if (size < 8 || size > quint64(end - offset)) {
            return false;
        }
        haveIndex = haveIndex || type == "moov";
        haveMedia = haveMedia || type == "mdat";
        offset += qint64(size);
    }
    return haveIndex && haveMedia;
}

QString RecordingFiles::concatList(const QStringList& paths)
{
    QStringList lines;
    for (const auto& path : paths) {
        QString quoted = path;
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        lines.append(QStringLiteral("file '") + quoted + QLatin1Char('\''));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace vandrel::recorder
