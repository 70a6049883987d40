/*
 * Hosts a VideoEditorPage as a route widget and turns the page's closeRequested into popping the
 * route with the result. open pushes the widget on a navigator and waits for the value it is
 * popped with. Back is refused in two ways: through the route options and through an empty back
 * handler set on every show. Only the page's own buttons close it.
 */
#include "app/timeline_editor/vandrel_capture_video_editor.h"

#include "app/timeline_editor/video_editor_page.h"
#include "platform/engine/navigation/navigator.h"

#include <QPointer>
#include <QVBoxLayout>

namespace vandrel::timeline_editor {

VandrelCaptureVideoEditor::VandrelCaptureVideoEditor(const QString& path, Brightness brightness, QWidget* parent)
    : QWidget(parent)
{
    // The brightness only passes through here; the page is built the same for both values.
    Q_UNUSED(brightness)
    install(new VideoEditorPage(path));
}

VandrelCaptureVideoEditor::VandrelCaptureVideoEditor(VideoEditorPage* page, QWidget* parent)
    : QWidget(parent)
{
    install(page);
}

void VandrelCaptureVideoEditor::install(VideoEditorPage* page)
{
    setObjectName(QStringLiteral("vandrel_capture_video_editor"));
    m_page = page;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    connect(page, &VideoEditorPage::closeRequested, this, [this](std::optional<VideoEditorResult> result) {
        if (auto* navigator = engine::Navigator::of(this)) {
            // A result travels wrapped in a QVariant, and no result as an empty QVariant.
            navigator->popRoute(this, result ? QVariant::fromValue(*result) : QVariant());
        }
    });
}

void VandrelCaptureVideoEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // However the route was pushed, the back action does not leave the editor.
    if (auto* navigator = engine::Navigator::of(this)) {
        navigator->setBackHandler(this, [] {});
    }
}

QCoro::Task<std::optional<VideoEditorResult>> VandrelCaptureVideoEditor::open(
    engine::Navigator& navigator, QString path, Brightness brightness)
{
    auto* editor = new VandrelCaptureVideoEditor(path, brightness);
    co_return co_await open(navigator, editor);
}

QCoro::Task<std::optional<VideoEditorResult>> VandrelCaptureVideoEditor::open(
    engine::Navigator& navigator, VandrelCaptureVideoEditor* editor)
{
    engine::RouteOptions options;
    // Only the page's own Cancel and Save leave it.
    options.onBackRefused = [] {};
    // The result type given to push must match the type that the pop in install wraps.
    co_return co_await navigator.push<VideoEditorResult>(editor, std::move(options));
}

} // namespace vandrel::timeline_editor
