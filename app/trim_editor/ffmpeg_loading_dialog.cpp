/*
 * Shows a processing overlay: a dimmed layer with a centred white box holding a title, a spinning
 * ring, the processed-frame count and a cancel button. The spinner reads its angle through a
 * pointer to the dialog's m_angle. A 40 ms timer advances that angle only while the dialog is
 * visible: showEvent starts the timer and hideEvent stops it. setFrameNumber rewrites every text
 * through retranslate, so each update also picks up the current language. Cancel only runs the
 * given callback and leaves the dialog as it is.
 */
#include "app/trim_editor/ffmpeg_loading_dialog.h"

#include "app/trim_editor/localized.h"
#include "app/trim_editor/trim_images.h"
#include "app/views/common/semantics.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace vandrel::trim_editor {

namespace {

// A ring with a gap that turns while the dialog is shown.
class Spinner : public QWidget {
public:
    // The spinner keeps no angle of its own; each repaint shows what the dialog's timer last set.
    explicit Spinner(const int* angle, QWidget* parent)
        : QWidget(parent)
        , m_angle(angle)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(TrimImages::accent(), 4);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt measures arcs in sixteenths of a degree. A negative start turns the arc clockwise as
        // the angle grows, and the 270° span leaves a 90° gap; at angle 12 the start is -192
        // sixteenths.
        painter.drawArc(QRectF(4, 4, 28, 28), -*m_angle * 16, 270 * 16);
    }

private:
    const int* m_angle;
};

} // namespace

FFMPEGLoadingDialog::FFMPEGLoadingDialog(std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ffmpeg_loading_dialog"));
    auto* outer = new QVBoxLayout(this);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("ffmpeg_loading_dialog__box"));
    box->setFixedWidth(300);
    // A plain QWidget paints a style-sheet background only with this attribute set.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#ffmpeg_loading_dialog__box { background: white; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 18, 20, 10);
    column->setSpacing(12);
    m_title = new QLabel(box);
    QFont bold = m_title->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setAlignment(Qt::AlignCenter);
    m_spinner = new Spinner(&m_angle, box);
    m_frames = new QLabel(box);
    m_frames->setAlignment(Qt::AlignCenter);
    m_cancel = new QPushButton(box);
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: #1e6ff1; border: none; padding: 6px 12px; }"));
    vandrel::screens::setSemanticsLabel(m_cancel, QStringLiteral("ffmpeg_loading_dialog__cancel_button"));
    // The callback is captured by value, and an empty one is skipped.
    connect(m_cancel, &QPushButton::clicked, this, [onCancel] {
        if (onCancel) {
            onCancel();
        }
    });
    column->addWidget(m_title);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_frames);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // Fills in all texts at once, showing zero frames until setFrameNumber is called.
    retranslate();
}

void FFMPEGLoadingDialog::setFrameNumber(qint64 frame)
{
    m_frame = frame;
    retranslate();
}

void FFMPEGLoadingDialog::retranslate()
{
    m_title->setText(Localized::string(QStringLiteral("Editor_Processing")) + QStringLiteral("..."));
    m_frames->setText(
        Localized::string(QStringLiteral("Editor_Processed_Frames")) + QLatin1Char(' ') + QString::number(m_frame));
    m_cancel->setText(Localized::string(QStringLiteral("Editor_Cancel")));
}

void FFMPEGLoadingDialog::paintEvent(QPaintEvent*)
{
    // Alpha 51 dims the area under the box to about 20%.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 51));
}

void FFMPEGLoadingDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The guard keeps a repeated show event from starting a second timer.
    if (m_timer == 0) {
        // At 12° per 40 ms tick, the ring turns once every 30 ticks, or 1.2 s.
        m_timer = startTimer(40);
    }
}

void FFMPEGLoadingDialog::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void FFMPEGLoadingDialog::timerEvent(QTimerEvent* event)
{
    // Timers other than this dialog's own are ignored.
    if (event->timerId() == m_timer) {
        m_angle = (m_angle + 12) % 360;
        m_spinner->update();
    }
}

} // namespace vandrel::trim_editor
