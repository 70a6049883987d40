/*
 * Forwards the editor's dialog requests to the shared message dialog and the processing dialog,
 * both placed over the context widget. The processed frame count is kept here as well as passed
 * on, so a processing dialog opened later starts from the last known count.
 */
#include "app/timeline_editor/navigator_video_editor_dialogs.h"

#include "app/timeline_editor/ffmpeg_loading_dialog.h"
#include "app/timeline_editor/message_dialog.h"

namespace vandrel::timeline_editor {

QCoro::Task<bool> NavigatorVideoEditorDialogs::showMessage(
    std::optional<QString> title, QString message, QString confirmTitle, std::optional<QString> cancelTitle)
{
    // The context is a guarded pointer, so a widget that has already been destroyed passes null
    // here.
    co_return co_await MessageDialog::show(
        std::move(confirmTitle), m_context.data(), std::move(message), std::move(title), std::move(cancelTitle));
}

void NavigatorVideoEditorDialogs::showProcessing(std::function<void()> onCancel)
{
    FFMPEGLoadingDialog::show(m_context.data(), std::move(onCancel), m_frames);
}

void NavigatorVideoEditorDialogs::setProcessedFrames(int frames)
{
    m_frames = frames;
    FFMPEGLoadingDialog::setFrames(frames);
}

void NavigatorVideoEditorDialogs::dismissProcessing()
{
    FFMPEGLoadingDialog::dismiss();
}

bool NavigatorVideoEditorDialogs::isProcessingShown() const
{
    return FFMPEGLoadingDialog::checkExist();
}

} // namespace vandrel::timeline_editor
