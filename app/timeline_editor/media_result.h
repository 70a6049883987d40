#pragma once

#include "app/timeline_editor/video_editor_error.h"

#include <QString>

#include <optional>

namespace vandrel::timeline_editor {

// The outcome of one media command: the new file, or why there is none.
struct MediaResult {
    QString path;
    std::optional<VideoEditorError> error;

    bool succeeded() const { return !error.has_value(); }
    static MediaResult success(QString path) { return { std::move(path), std::nullopt }; }
    static MediaResult failure(VideoEditorError error) { return { QString(), error }; }
};

} // namespace vandrel::timeline_editor
