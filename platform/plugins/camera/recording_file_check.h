#pragma once

#include <QString>

#include <optional>

namespace vandrel::platform {

// Whether a camera's MP4 file can be played: its boxes fill it exactly, it holds media, its index
// names at least one track and a length above zero (a fragmented file keeps its length in its
// fragments), and every fragment's header is followed by its media. A plain recording cut off by a
// kill lacks its index; one stopped before any picture or sound reached the muxer has an index
// without tracks.
class RecordingFileCheck {
public:
    static bool plays(const QString& path);
    // Whether the file holds any recorded media, even when it does not play: a recording cut off
    // before its index was written still has its pictures and sound, which a repair may save.
    static bool holdsMedia(const QString& path);
    // For a fragmented recording cut off in the middle of a fragment (or right after a fragment's
    // header): the length up to its last whole fragment, which plays as it is. None for any other
    // file: whole already, not fragmented, or without a whole fragment.
    static std::optional<qint64> playableLength(const QString& path);
};

} // namespace vandrel::platform
