#pragma once

#include "app/timeline_editor/video_editor_error.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace vandrel::timeline_editor {

// What the editor's route completes with: the edited file after Save, or the error that ended the
// editor. Cancel completes the route without any value.
struct VideoEditorResult {
    std::optional<QString> file;
    std::optional<VideoEditorError> error;

    QString toString() const;
    friend bool operator==(const VideoEditorResult&, const VideoEditorResult&) = default;
};

} // namespace vandrel::timeline_editor

Q_DECLARE_METATYPE(vandrel::timeline_editor::VideoEditorResult)
