/*
 * Text helpers for VideoEditorState's debug string, plus currentVideo, which picks the newest edit
 * over the input video.
 */
#include "app/trim_editor/video_editor_state.h"

namespace vandrel::trim_editor {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString optionalText(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("null");
}

QString durationText(Duration duration)
{
    // The raw count of the Duration with a "us" suffix, with no unit conversion.
    return QString::number(duration.count()) + QStringLiteral("us");
}

} // namespace

QString VideoEditorState::currentVideo() const
{
    // tempFilePaths is oldest first, so its last entry is the newest confirmed edit.
    if (!tempFilePaths.isEmpty()) {
        return tempFilePaths.last();
    }
    return videoFilePath.value_or(QString());
}

QString VideoEditorState::toString() const
{
    // QString::arg with several strings fills at most nine placeholders per call. The first call
    // fills %1–%9, and each later call fills the lowest remaining ones, so %10, %11 and %12 come
    // singly and the last call fills %13–%17.
    return QStringLiteral("VideoEditorState(isLoading: %1, isUndoing: %2, cancelMessage: %3, videoFilePath: %4, "
                          "tempFilePaths: [%5], mode: %6, videoDuration: %7, currentVideoDuration: %8, "
                          "selectedLeftDuration: %9, selectedRightDuration: %10, numberOfThumbnails: %11, "
                          "byteList: %12 items, thumbnailsFinished: %13, ffmpegStatistics: %14, canTrim: %15, "
                          "canErase: %16, canCancel: %17)")
        .arg(boolText(isLoading), boolText(isUndoing), optionalText(cancelMessage), optionalText(videoFilePath),
            tempFilePaths.join(QStringLiteral(", ")),
            mode == EditorMode::trim ? QStringLiteral("trim") : QStringLiteral("erase"), durationText(videoDuration),
            durationText(currentVideoDuration), durationText(selectedLeftDuration))
        .arg(durationText(selectedRightDuration))
        .arg(numberOfThumbnails)
        .arg(byteList.size())
        .arg(boolText(thumbnailsFinished),
            ffmpegStatistics ? QString::number(ffmpegStatistics->videoFrameNumber) : QStringLiteral("null"),
            boolText(canTrim), boolText(canErase), boolText(canCancel));
}

} // namespace vandrel::trim_editor
