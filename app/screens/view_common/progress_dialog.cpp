/*
 * Shows a busy box, a spinner above a wrapped message, as an overlay on the root navigator under a
 * fixed tag, and removes it by the same tag. Both show and dismiss do nothing when there is no
 * root navigator. Because the tag is fixed, dismiss removes the box whichever caller put it up.
 */
#include "app/screens/view_common/progress_dialog.h"

#include "app/screens/view_common/activity_indicator.h"
#include "app/screens/view_common/app_colors.h"
#include "app/screens/view_common/semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

// A fixed 250x150 box with a translucent background, whose paintEvent fills a white rounded rect
// of radius 5 so the corners stay clear.
class BusyBox : public QWidget {
public:
    explicit BusyBox(const QString& message)
    {
        setSemanticsLabel(this, QStringLiteral("progress_dialog__box"));
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(250, 150);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(20);
        // Equal stretches above and below centre the spinner and the text vertically.
        layout->addStretch(1);
        auto* indicator = new ActivityIndicator(this);
        setSemanticsLabel(indicator, QStringLiteral("progress_dialog__indicator"));
        layout->addWidget(indicator, 0, Qt::AlignHCenter);
        auto* text = new QLabel(this);
        // Plain text format shows the message literally, even if it holds markup.
        text->setTextFormat(Qt::PlainText);
        text->setText(message);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        QFont font = text->font();
        font.setPixelSize(14);
        text->setFont(font);
        setSemanticsLabel(text, QStringLiteral("progress_dialog__message"));
        layout->addWidget(text);
        layout->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(path, colors::white());
    }
};

} // namespace

const QString ProgressDialog::kTag = QStringLiteral("progress_dialog");

QCoro::Task<> ProgressDialog::show(const QString& message)
{
    auto* navigator = engine::Navigator::root();
    if (navigator == nullptr) {
        co_return;
    }
    // The box is handed to the navigator under kTag, which is the handle dismiss uses to remove
    // it.
    co_await navigator->showOverlay(kTag, new BusyBox(message));
}

void ProgressDialog::dismiss()
{
    if (auto* navigator = engine::Navigator::root()) {
        navigator->dismissOverlay(kTag);
    }
}

} // namespace vandrel::screens
