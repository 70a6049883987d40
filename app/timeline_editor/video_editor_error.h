#pragma once

#include <QString>

namespace vandrel::timeline_editor {

// Why editing failed; the code is what the error dialog's title shows.
enum class VideoEditorError { diskSpace, ffmpeg, extractThumbnail, cutVideo, mergeVideo, userCanceled };

int errorCode(VideoEditorError error);
// The value's name, as the create page logs it ("cutVideo").
QString errorName(VideoEditorError error);
// The text shown to the user, in the current language.
QString getDescription(VideoEditorError error);
// "VideoEditorError.cutVideo"
QString toString(VideoEditorError error);

} // namespace vandrel::timeline_editor
