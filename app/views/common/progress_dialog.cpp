/*
 * Shows one busy box as a tagged overlay on the root navigator and keeps it in a guarded global
 * pointer so that drawn can find it. The box reports its first paint through a zero-interval
 * single-shot timer, and drawn waits for that timer or a one-second limit, whichever comes first.
 * dismiss removes the overlay by the same tag.
 */
#include "app/views/common/progress_dialog.h"

#include "app/views/common/activity_indicator.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/semantics.h"
#include "platform/core/signal_wait.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

class BusyBox : public QWidget {
public:
    explicit BusyBox(const QString& message)
    {
        setSemanticsLabel(this, QStringLiteral("progress_dialog__box"));
        // The widget itself is transparent; paintEvent fills only a rounded rectangle, so the
        // corners show what lies beneath.
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(250, 150);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(20);
        layout->addStretch(1);
        auto* indicator = new ActivityIndicator(this);
        setSemanticsLabel(indicator, QStringLiteral("progress_dialog__indicator"));
        layout->addWidget(indicator, 0, Qt::AlignHCenter);
        auto* text = new QLabel(this);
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

    bool wasDrawn() const { return m_wasDrawn; }
    // Times out once, from the event loop, after the box was first drawn.
    QTimer* drawnSignal() { return &m_drawn; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(path, colors::white());
        // Only the first paint arms the timer, so later repaints never fire it again.
        if (!m_wasDrawn) {
            m_wasDrawn = true;
            m_drawn.setSingleShot(true);
            m_drawn.start(0);
        }
    }

private:
    QTimer m_drawn;
    bool m_wasDrawn = false;
};

// Guarded pointer: it turns null once the box is deleted, and each show replaces it with the
// newest box.
QPointer<BusyBox> g_box;

// A window that is not on screen draws nothing; past this the caller goes on without the picture.
constexpr std::chrono::milliseconds kDrawLimit { 1000 };

} // namespace

const QString ProgressDialog::kTag = QStringLiteral("progress_dialog");

QCoro::Task<> ProgressDialog::show(const QString& message)
{
    auto* navigator = engine::Navigator::root();
    if (navigator == nullptr) {
        co_return;
    }
    auto* box = new BusyBox(message);
    g_box = box;
    co_await navigator->showOverlay(kTag, box);
}

QCoro::Task<> ProgressDialog::drawn()
{
    const QPointer<BusyBox> box = g_box;
    // Returns at once when the box is gone or already painted, since its timer fires only once and
    // waiting would then always run to the one-second limit.
    if (!box || box->wasDrawn()) {
        co_return;
    }
    co_await platform::signalOrTimeout(box->drawnSignal(), &QTimer::timeout, kDrawLimit);
}

void ProgressDialog::dismiss()
{
    if (auto* navigator = engine::Navigator::root()) {
        navigator->dismissOverlay(kTag);
    }
}

} // namespace vandrel::screens
