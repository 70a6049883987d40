/*
 * Formats a result for logging, writing null for an absent file or error.
 */
#include "app/timeline_editor/video_editor_result.h"

namespace vandrel::timeline_editor {

QString VideoEditorResult::toString() const
{
    return QStringLiteral("VideoEditorResult(file: %1, error: %2)")
        .arg(file.value_or(QStringLiteral("null")), error ? timeline_editor::toString(*error) : QStringLiteral("null"));
}

} // namespace vandrel::timeline_editor
