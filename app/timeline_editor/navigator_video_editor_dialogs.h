/*
 * Ties the dialog interface to one context widget, held through a guarded pointer so that
 * outliving the widget leaves a null context rather than a dangling one.
 */
#pragma once

#include "app/timeline_editor/video_editor_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace vandrel::timeline_editor {

// The page's dialogs, shown over the navigator of the page's widget.
class NavigatorVideoEditorDialogs : public VideoEditorDialogs {
public:
    explicit NavigatorVideoEditorDialogs(QWidget* context)
        : m_context(context)
    {
    }

    QCoro::Task<bool> showMessage(std::optional<QString> title, QString message, QString confirmTitle,
        std::optional<QString> cancelTitle) override;
    void showProcessing(std::function<void()> onCancel) override;
    void setProcessedFrames(int frames) override;
    void dismissProcessing() override;
    bool isProcessingShown() const override;

private:
    QPointer<QWidget> m_context;
    // The last count given to setProcessedFrames; showProcessing hands it to a newly opened
    // dialog.
    int m_frames = 0;
};

} // namespace vandrel::timeline_editor
