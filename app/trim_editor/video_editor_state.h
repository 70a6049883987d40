#pragma once

#include "app/trim_editor/editor_duration.h"
#include "app/trim_editor/editor_mode.h"
#include "app/trim_editor/ffmpeg_statistics.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::trim_editor {

// Everything the trim editor's page shows. Never changed in place: the notifier replaces it whole.
struct VideoEditorState {
    // An FFmpeg batch runs; the page shows the processing dialog.
    bool isLoading = false;
    // An undo is reloading the previous video.
    bool isUndoing = false;
    // Shown once the window is active again after a run was stopped because it became inactive.
    std::optional<QString> cancelMessage;
    // The unedited input video.
    std::optional<QString> videoFilePath;
    // Outputs of the confirmed edits, oldest first: the edit history.
    QStringList tempFilePaths;
    EditorMode mode = EditorMode::trim;
    Duration videoDuration { 0 };
    Duration currentVideoDuration { 0 };
    Duration selectedLeftDuration { 0 };
    Duration selectedRightDuration { 0 };
    int numberOfThumbnails = 20;
    // JPEG thumbnails of the video on screen, in order of position.
    QList<QByteArray> byteList;
    // The extraction for the video on screen has ended, whether or not every frame came out. A
    // count alone would never be reached when the first frame cannot be decoded.
    bool thumbnailsFinished = false;
    std::optional<FFmpegStatistics> ffmpegStatistics;
    bool canTrim = false;
    bool canErase = false;
    bool canCancel = false;

    bool canUndo() const { return !isUndoing && !isLoading && !tempFilePaths.isEmpty() && thumbnailsFinished; }
    // The newest edit, else the input video, else empty.
    QString currentVideo() const;

    QString toString() const;
    friend bool operator==(const VideoEditorState&, const VideoEditorState&) = default;
};

} // namespace vandrel::trim_editor
