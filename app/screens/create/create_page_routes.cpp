/*
 * Opens the video editors and the task page for the create page. openVideoEditor pushes one of two
 * editors on the navigator and folds its answer into a CreateEditResult; makeTaskPage builds the
 * task list.
 */
#include "app/screens/create/create_page_routes.h"

#include "app/screens/task_list/task_page.h"
#include "app/timeline_editor/vandrel_capture_video_editor.h"
#include "app/timeline_editor/video_editor_error.h"
#include "app/trim_editor/video_editor.h"
#include "platform/engine/navigation/navigator.h"

namespace vandrel::screens {

QCoro::Task<std::optional<CreateEditResult>> openVideoEditor(
    engine::Navigator& navigator, QString path, bool timeline, std::shared_ptr<services::ValueNotifier<bool>> ipBlocked)
{
    if (timeline) {
        const auto result = co_await timeline_editor::VandrelCaptureVideoEditor::open(
            navigator, path, timeline_editor::VandrelCaptureVideoEditor::Brightness::dark);
        // No result from the timeline editor gives nullopt, the same as a cancelled trim edit.
        if (!result) {
            co_return std::nullopt;
        }
        // The timeline editor's error value is turned into a name with errorName; with no error,
        // the field stays empty.
        co_return CreateEditResult { result->file,
            result->error ? std::optional<QString>(timeline_editor::errorName(*result->error)) : std::nullopt };
    }
    // The trim editor answers the saved file, or nothing when cancelled.
    const auto file = co_await navigator.push<QString>(new trim_editor::VideoEditor(path, ipBlocked));
    if (!file) {
        co_return std::nullopt;
    }
    co_return CreateEditResult { *file, std::nullopt };
}

QWidget* makeTaskPage()
{
    // Returned without a parent; the caller decides where it goes.
    return new TaskPage;
}

} // namespace vandrel::screens
