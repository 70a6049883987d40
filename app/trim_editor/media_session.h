#pragma once

namespace vandrel::trim_editor {

// How one FFmpeg run of the trim editor ended: 0 success, 255 cancelled, anything else failure.
struct MediaSession {
    static constexpr int kCancelled = 255;

    int returnCode = 0;

    int getReturnCode() const { return returnCode; }
};

} // namespace vandrel::trim_editor
