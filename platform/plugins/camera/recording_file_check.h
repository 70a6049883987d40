#pragma once

#include <QString>

namespace vandrel::platform {

// Whether a camera's MP4 file can be played: its boxes fill it exactly, it holds media, and its
// index names at least one track and a length above zero. A recording cut off by a kill lacks its
// index; one stopped before any picture or sound reached the muxer has an index without tracks.
class RecordingFileCheck {
public:
    static bool plays(const QString& path);
    // Whether the file holds any recorded media, even when it does not play: a recording cut off
    // before its index was written still has its pictures and sound, which a repair may save.
    static bool holdsMedia(const QString& path);
};

} // namespace vandrel::platform
