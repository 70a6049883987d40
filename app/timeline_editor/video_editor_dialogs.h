#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vandrel::timeline_editor {

// The dialogs the editor page opens; the page's widget shows them over its navigator.
class VideoEditorDialogs {
public:
    virtual ~VideoEditorDialogs() = default;

    // A modal message closed only by its buttons: true for confirm, false for cancel.
    virtual QCoro::Task<bool> showMessage(
        std::optional<QString> title, QString message, QString confirmTitle, std::optional<QString> cancelTitle)
        = 0;
    // The processing dialog, with the number of frames processed so far.
    virtual void showProcessing(std::function<void()> onCancel) = 0;
    virtual void setProcessedFrames(int frames) = 0;
    virtual void dismissProcessing() = 0;
    virtual bool isProcessingShown() const = 0;
};

} // namespace vandrel::timeline_editor
