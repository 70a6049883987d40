/*
 * Maps each VideoEditorError to a numeric code, a name for logs, a translated description and a
 * prefixed string. The failures get codes 700 to 704 and userCanceled gets 705. Every switch lists
 * each value and breaks out only for userCanceled, so the return after the switch serves
 * userCanceled and any value outside the enum.
 */
#include "app/timeline_editor/video_editor_error.h"

#include "app/services/localization/localization.h"

namespace vandrel::timeline_editor {

int errorCode(VideoEditorError error)
{
    switch (error) {
    case VideoEditorError::diskSpace:
        return 700;
    case VideoEditorError::ffmpeg:
        return 701;
    case VideoEditorError::extractThumbnail:
        return 702;
    case VideoEditorError::cutVideo:
        return 703;
    case VideoEditorError::mergeVideo:
        return 704;
    case VideoEditorError::userCanceled:
        break;
    }
    // 705 is the code for userCanceled, one past the last failure.
    return 705;
}

QString errorName(VideoEditorError error)
{
    switch (error) {
    case VideoEditorError::diskSpace:
        return QStringLiteral("diskSpace");
    case VideoEditorError::ffmpeg:
        return QStringLiteral("ffmpeg");
    case VideoEditorError::extractThumbnail:
        return QStringLiteral("extractThumbnail");
    case VideoEditorError::cutVideo:
        return QStringLiteral("cutVideo");
    case VideoEditorError::mergeVideo:
        return QStringLiteral("mergeVideo");
    case VideoEditorError::userCanceled:
        break;
    }
    return QStringLiteral("userCanceled");
}

QString getDescription(VideoEditorError error)
{
    using services::translate;
    switch (error) {
    case VideoEditorError::diskSpace:
        // Each key carries the same number that errorCode gives, so the dialog's title and its
        // text agree.
        return translate(QStringLiteral("error_700_not_enough_disk_space"));
    case VideoEditorError::ffmpeg:
        return translate(QStringLiteral("error_701_ffmpeg_initialization_failed"));
    case VideoEditorError::extractThumbnail:
        return translate(QStringLiteral("error_702_ffmpeg_extract_thumbnail_failed"));
    case VideoEditorError::cutVideo:
        return translate(QStringLiteral("error_703_ffmpeg_cut_video_failed"));
    case VideoEditorError::mergeVideo:
        return translate(QStringLiteral("error_704_ffmpeg_merge_video_failed"));
    case VideoEditorError::userCanceled:
        break;
    }
    // Unlike the failure texts, the cancel text is returned as it is, without a translation
    // lookup.
    return QStringLiteral("User canceled the video editing process.");
}

QString toString(VideoEditorError error)
{
    // The text after the prefix comes from errorName.
    return QStringLiteral("VideoEditorError.") + errorName(error);
}

} // namespace vandrel::timeline_editor
