#include "app/screens/create/create_page_routes.h"

#include "app/timeline_editor/vandrel_capture_video_editor.h"
#include "app/timeline_editor/video_editor_error.h"
#include "app/trim_editor/video_editor.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

// Stands in for the editors and the task list until they are part of the program: it says so and
// hands the video back unchanged.
QWidget* temporaryPage(const QString& text, const QString& objectName)
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* done = new QPushButton(QStringLiteral("OK"), page);
    done->setObjectName(objectName + QStringLiteral("__ok"));
    layout->addWidget(done, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    QObject::connect(done, &QPushButton::clicked, page, [page] {
        if (auto* navigator = engine::Navigator::of(page)) {
            navigator->popRoute(page, QVariant(true));
        }
    });
    return page;
}

} // namespace

QCoro::Task<std::optional<CreateEditResult>> openVideoEditor(
    engine::Navigator& navigator, QString path, bool timeline, std::shared_ptr<services::ValueNotifier<bool>> ipBlocked)
{
    if (timeline) {
        const auto result = co_await timeline_editor::VandrelCaptureVideoEditor::open(
            navigator, path, timeline_editor::VandrelCaptureVideoEditor::Brightness::dark);
        if (!result) {
            co_return std::nullopt;
        }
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
    return temporaryPage(
        QStringLiteral("The upload task list is not part of this build yet."), QStringLiteral("temporary_task_page"));
}

} // namespace vandrel::screens
