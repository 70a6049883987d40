#pragma once

#include "app/services/localization/app_locale.h"
#include "app/trim_editor/video_editor_page_controller.h"

#include <QWidget>

namespace vandrel::trim_editor {

class VideoEditorPageDesktop;

// The trim editor as the create page opens it: push it on the navigator and await a QString,
// the saved file in the result folder, or none after Cancel or any other way out. `ipBlocked`
// belongs to the caller and follows its IP-access checks; playback pauses when it turns true.
// Every editor starts afresh with its own state.
class VideoEditor : public QWidget {
    Q_OBJECT
public:
    VideoEditor(
        QString path, std::shared_ptr<VideoEditorPageController::BlockedFlag> ipBlocked, QWidget* parent = nullptr);
    // With a player of the test's choosing.
    VideoEditor(QString path, std::shared_ptr<VideoEditorPageController::BlockedFlag> ipBlocked,
        VideoEditorPageController::PlayerFactory players, QWidget* parent = nullptr);

    VideoEditorPageDesktop* page() const { return m_page; }

    // The editor's texts follow the application's UI language.
    static void setLocale(const services::AppLocale& locale);

private:
    VideoEditorPageDesktop* m_page = nullptr;
};

} // namespace vandrel::trim_editor
