#pragma once

#include "app/timeline_editor/video_editor_result.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace vandrel::engine {
class Navigator;
}

namespace vandrel::timeline_editor {

class VideoEditorPage;

// The timeline editor as a route: the page for one video in the editor's dark style. The route
// completes with the page's VideoEditorResult, or with none after Cancel.
class VandrelCaptureVideoEditor : public QWidget {
    Q_OBJECT
public:
    // Accepted for the caller's sake; the editor always uses its dark style.
    enum class Brightness { light, dark };

    VandrelCaptureVideoEditor(const QString& path, Brightness brightness, QWidget* parent = nullptr);
    // For tests: a page made by the caller.
    explicit VandrelCaptureVideoEditor(VideoEditorPage* page, QWidget* parent = nullptr);

    VideoEditorPage* page() const { return m_page; }

    // Pushes the editor and waits for its result.
    static QCoro::Task<std::optional<VideoEditorResult>> open(
        engine::Navigator& navigator, QString path, Brightness brightness = Brightness::dark);
    static QCoro::Task<std::optional<VideoEditorResult>> open(
        engine::Navigator& navigator, VandrelCaptureVideoEditor* editor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void install(VideoEditorPage* page);

    VideoEditorPage* m_page = nullptr;
};

} // namespace vandrel::timeline_editor
