/*
 * Builds and tracks one processing overlay at a time. show() assembles a rounded box with a title,
 * a spinner, a frame counter and a cancel button, and hands it to a navigator as an overlay under
 * kTag. Two function-local statics remember that box and the navigator that showed it, so the
 * static setFrames(), dismiss() and checkExist() can reach them without a handle. Both are
 * QPointers, so they read as null once the box or the navigator is destroyed. A later show()
 * overwrites both records, so the other calls then address only the newest dialog.
 */
#include "app/timeline_editor/ffmpeg_loading_dialog.h"

#include "app/services/localization/localization.h"
#include "app/timeline_editor/editor_theme.h"
#include "app/views/common/activity_indicator.h"
#include "app/views/common/semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::timeline_editor {

namespace {

using services::translate;

// The dialog's panel. Its object name is the overlay tag and its width is fixed at 300 px, while
// the column layout decides its height.
class LoadingBox : public QWidget {
public:
    LoadingBox()
    {
        setObjectName(QString::fromLatin1(FFMPEGLoadingDialog::kTag));
        setFixedWidth(300);
    }
    // Set by show() once the counter label exists. setFrames() writes through it and skips the
    // update while it is null.
    QLabel* frames = nullptr;

protected:
    // Fills the whole widget with a 12 px rounded rectangle in the surface colour and no outline.
    // The labels are drawn on top of it with transparent backgrounds.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::surface());
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

// The box most recently shown. It is a function-local static, so it is created on first use, and a
// QPointer, so it turns null when the overlay's widget is destroyed.
QPointer<LoadingBox>& current()
{
    static QPointer<LoadingBox> box;
    return box;
}

// The navigator that showed that box. It is kept so that dismiss() and checkExist() ask the same
// overlay stack even though they take no widget.
QPointer<engine::Navigator>& currentNavigator()
{
    static QPointer<engine::Navigator> navigator;
    return navigator;
}

} // namespace

void FFMPEGLoadingDialog::show(QWidget* context, std::function<void()> onCancel, int frames)
{
    // Prefers the navigator that holds the context widget, and falls back to the root navigator
    // when there is no context or the context has no navigator.
    auto* navigator = context != nullptr ? engine::Navigator::of(context) : nullptr;
    if (navigator == nullptr) {
        navigator = engine::Navigator::root();
    }
    // With no navigator at all nothing is shown and the statics keep their earlier values, so
    // setFrames() and dismiss() still address any earlier dialog.
    if (navigator == nullptr) {
        return;
    }
    auto* box = new LoadingBox;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(8);
    const QString white = QStringLiteral("color: white; background: transparent;");
    auto* title = new QLabel(translate(QStringLiteral("editor__processing")) + QStringLiteral("..."));
    screens::setSemanticsLabel(title, QStringLiteral("ffmpeg_loading_dialog__title"));
    title->setStyleSheet(white + QStringLiteral("font-size: 16pt; font-weight: bold;"));
    column->addWidget(title);
    auto* spinner = new screens::ActivityIndicator;
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* content = new QLabel(translate(QStringLiteral("editor__processed_frames")));
    screens::setSemanticsLabel(content, QStringLiteral("ffmpeg_loading_dialog__content"));
    content->setStyleSheet(white);
    content->setAlignment(Qt::AlignHCenter);
    column->addWidget(content);
    box->frames = new QLabel(QString::number(frames));
    box->frames->setObjectName(QStringLiteral("ffmpeg_loading_dialog__frames"));
    box->frames->setStyleSheet(white);
    box->frames->setAlignment(Qt::AlignHCenter);
    column->addWidget(box->frames);
    auto* cancel = new QPushButton(translate(QStringLiteral("editor__cancel")));
    screens::setSemanticsLabel(cancel, QStringLiteral("ffmpeg_loading_dialog__cancel_button"));
    cancel->setFlat(true);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px; font-size: 14pt; }")
                              .arg(theme::primary().name()));
    // The connection is tied to the box, so it ends with it. An empty onCancel makes the button do
    // nothing, and the click itself never closes the dialog; that is left to dismiss().
    QObject::connect(cancel, &QPushButton::clicked, box, [onCancel] {
        if (onCancel) {
            onCancel();
        }
    });
    column->addWidget(cancel, 0, Qt::AlignRight);

    // These records are what the static calls use to find this dialog.
    current() = box;
    currentNavigator() = navigator;
    engine::OverlayOptions options;
    // Back does not close the dialog, so it stays up until the processing code dismisses it.
    options.backDismisses = false;
    navigator->showOverlay(QString::fromLatin1(kTag), box, options);
}

// Does nothing when no dialog is recorded or the box is already gone. The count is shown as a
// plain integer, so 1200 reads "1200".
void FFMPEGLoadingDialog::setFrames(int frames)
{
    if (auto* box = current().data(); box != nullptr && box->frames != nullptr) {
        box->frames->setText(QString::number(frames));
    }
}

// Asks the recorded navigator to drop the overlay by its tag and then forgets the box. The
// navigator record stays, so checkExist() keeps asking the same navigator.
void FFMPEGLoadingDialog::dismiss()
{
    if (auto* navigator = currentNavigator().data()) {
        navigator->dismissOverlay(QString::fromLatin1(kTag));
    }
    current() = nullptr;
}

// Returns false once the navigator is gone. Otherwise the navigator decides, so an overlay closed
// by some other path counts as gone.
bool FFMPEGLoadingDialog::checkExist()
{
    auto* navigator = currentNavigator().data();
    return navigator != nullptr && navigator->overlayExists(QString::fromLatin1(kTag));
}

} // namespace vandrel::timeline_editor
