/*
 * Places the desktop page in a margin-free layout. When the page asks to close, this widget is
 * popped off the navigator that holds it, with the saved path as the route's result, or an empty
 * QVariant when there is none. The first constructor passes an empty player factory.
 */
#include "app/trim_editor/video_editor.h"

#include "app/trim_editor/localized.h"
#include "app/trim_editor/video_editor_page_desktop.h"
#include "platform/engine/navigation/navigator.h"

#include <QVBoxLayout>

namespace vandrel::trim_editor {

VideoEditor::VideoEditor(
    QString path, std::shared_ptr<VideoEditorPageController::BlockedFlag> ipBlocked, QWidget* parent)
    : VideoEditor(std::move(path), std::move(ipBlocked), {}, parent)
{
}

VideoEditor::VideoEditor(QString path, std::shared_ptr<VideoEditorPageController::BlockedFlag> ipBlocked,
    VideoEditorPageController::PlayerFactory players, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("video_editor"));
    m_page = new VideoEditorPageDesktop(std::move(path), std::move(ipBlocked), std::move(players), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(m_page, &VideoEditorPageDesktop::closeRequested, this, [this](std::optional<QString> savedPath) {
        // With no navigator above it, nothing is popped and the editor stays on screen.
        if (auto* navigator = engine::Navigator::of(this)) {
            navigator->popRoute(this, savedPath ? QVariant(*savedPath) : QVariant());
        }
    });
}

void VideoEditor::setLocale(const services::AppLocale& locale)
{
    // Process-wide: this sets the language of every editor through Localized.
    Localized::setLocale(locale);
}

} // namespace vandrel::trim_editor
