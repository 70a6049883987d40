#include "platform/plugins/camera/recording_file_check.h"

#include <QFile>

#include <optional>

namespace vandrel::platform {

namespace {

struct Box {
    QByteArray type;
    qint64 start = 0;
    qint64 headerSize = 0;
    qint64 size = 0;
};

quint64 bigEndian(const QByteArray& bytes, qsizetype at, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | quint8(bytes.at(at + i));
    }
    return value;
}

// The box at `offset` that must end by `end`, or none when its header does not fit or lies.
std::optional<Box> boxAt(QFile& file, qint64 offset, qint64 end)
{
    if (end - offset < 8 || !file.seek(offset)) {
        return std::nullopt;
    }
    const QByteArray header = file.read(std::min<qint64>(16, end - offset));
    if (header.size() < 8) {
        return std::nullopt;
    }
    Box box { header.mid(4, 4), offset, 8, qint64(bigEndian(header, 0, 4)) };
    if (box.size == 1) {
        if (header.size() < 16) {
            return std::nullopt;
        }
        const quint64 large = bigEndian(header, 8, 8);
        if (large > quint64(end - offset)) {
            return std::nullopt;
        }
        box.size = qint64(large);
        box.headerSize = 16;
    } else if (box.size == 0) {
        box.size = end - offset;
    }
    if (box.size < box.headerSize || box.size > end - offset) {
        return std::nullopt;
    }
    return box;
}

// The top-level boxes of a file, walked from its start up to the first that does not fit.
struct Layout {
    bool whole = false;
    std::optional<Box> index;
    bool haveMedia = false;
    bool fragmented = false;
    // A fragment's header without the media that follows it.
    bool fragmentPending = false;
    // Where the boxes end that play as they are: every one before it whole, and no fragment's header
    // without its media.
    qint64 playableEnd = 0;
};

Layout layoutOf(QFile& file)
{
    Layout layout;
    const qint64 end = file.size();
    qint64 offset = 0;
    while (offset < end) {
        const auto box = boxAt(file, offset, end);
        if (!box) {
            return layout;
        }
        if (box->type == "moov") {
            layout.index = box;
        } else if (box->type == "mdat") {
            layout.haveMedia = layout.haveMedia || box->size > box->headerSize;
            layout.fragmentPending = false;
        } else if (box->type == "moof") {
            layout.fragmented = true;
            layout.fragmentPending = true;
        }
        offset += box->size;
        if (!layout.fragmentPending) {
            layout.playableEnd = offset;
        }
    }
    layout.whole = !layout.fragmentPending;
    return layout;
}

} // namespace

bool RecordingFileCheck::plays(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const Layout layout = layoutOf(file);
    if (!layout.whole || !layout.index || !layout.haveMedia) {
        return false;
    }
    const auto& index = layout.index;
    const bool fragmented = layout.fragmented;
    int tracks = 0;
    quint64 duration = 0;
    const qint64 indexEnd = index->start + index->size;
    for (qint64 offset = index->start + index->headerSize; offset < indexEnd;) {
        const auto box = boxAt(file, offset, indexEnd);
        if (!box) {
            return false;
        }
        if (box->type == "trak") {
            ++tracks;
        } else if (box->type == "mvhd") {
            // Version 0 keeps the length in 32 bits after two 32-bit times and the time scale,
            // version 1 in 64 bits after two 64-bit times.
            file.seek(box->start + box->headerSize);
            const QByteArray body = file.read(box->size - box->headerSize);
            const int version = body.isEmpty() ? -1 : quint8(body.at(0));
            if (version == 0 && body.size() >= 20) {
                duration = bigEndian(body, 16, 4);
            } else if (version == 1 && body.size() >= 32) {
                duration = bigEndian(body, 24, 8);
            }
        }
        offset += box->size;
    }
    // A fragmented file keeps its length in its fragments, not in the index.
    return tracks > 0 && (duration > 0 || fragmented);
}

std::optional<qint64> RecordingFileCheck::playableLength(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const Layout layout = layoutOf(file);
    // Only fragments carry their own index: a plain file cut off has none for what precedes the cut.
    if (layout.whole || !layout.fragmented || !layout.index
        || layout.playableEnd <= layout.index->start + layout.index->size) {
        return std::nullopt;
    }
    return layout.playableEnd;
}

bool RecordingFileCheck::holdsMedia(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 end = file.size();
    for (qint64 offset = 0; end - offset >= 8;) {
        if (!file.seek(offset)) {
            return false;
        }
        const QByteArray header = file.read(16);
        qint64 size = qint64(bigEndian(header, 0, 4));
        qint64 headerSize = 8;
        if (size == 1 && header.size() >= 16) {
            size = qint64(bigEndian(header, 8, 8));
            headerSize = 16;
        }
        // The media box of a cut-off recording may claim more than the file holds, or nothing
        // (its length was to be written at the end): what follows its header is media either way.
        if (header.mid(4, 4) == "mdat") {
            const bool sized = size >= headerSize && size <= end - offset;
            if ((sized ? size : end - offset) > headerSize) {
                return true;
            }
        }
        if (size < headerSize) {
            return false;
        }
        offset += size;
    }
    return false;
}

} // namespace vandrel::platform
