/*
 * Shows the recorded time with a red dot to its left and, beneath it, an optional time-left badge.
 * The dot is not a child widget: paintEvent draws it beside the time label's geometry. While
 * blinking, the m_animation timer advances m_phase every frame and repaints, so the dot's opacity
 * follows the phase. setBlinking starts and stops that timer and resets the phase, while setTime
 * and setTimeLeft only change the labels.
 */
#include "app/recorder/time_indicator.h"

#include "app/recorder/recorder_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vandrel::recorder {

namespace {

// One fade out and in of the dot takes twice this.
constexpr int kHalfPeriodMs = 800;
// Repaint interval. Each frame adds 40 / 800 = 0.05 to the phase, so a full fade cycle from phase
// 0 to 2 takes 40 frames.
constexpr int kFrameMs = 40;
constexpr int kDotSize = 12;

} // namespace

TimeIndicator::TimeIndicator(QWidget* parent)
    : QWidget(parent)
{
    // Clicks pass through to whatever lies beneath the indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    // The 20 px left margin leaves room for the 12 px dot and its 8 px gap, which paintEvent draws
    // inside that space.
    row->setContentsMargins(kDotSize + 8, 0, 0, 0);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("recorder__time"));
    m_time->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
    row->addWidget(m_time);
    column->addLayout(row);
    column->setAlignment(row, Qt::AlignHCenter);

    m_leftBox = new QWidget(this);
    m_leftBox->setObjectName(QStringLiteral("recorder__time_left_box"));
    m_leftBox->setAttribute(Qt::WA_StyledBackground);
    m_leftBox->setStyleSheet(QStringLiteral("#recorder__time_left_box { background: rgba(229, 57, 53, 150); "
                                            "border-radius: 6px; }"));
    auto* leftRow = new QHBoxLayout(m_leftBox);
    leftRow->setContentsMargins(10, 4, 10, 4);
    leftRow->setSpacing(6);
    m_leftIcon = new QLabel(m_leftBox);
    m_leftIcon->setPixmap(icons::timeLapse(16, Qt::white));
    m_left = new QLabel(m_leftBox);
    m_left->setObjectName(QStringLiteral("recorder__time_left"));
    m_left->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    leftRow->addWidget(m_leftIcon);
    leftRow->addWidget(m_left);
    column->addWidget(m_leftBox, 0, Qt::AlignHCenter);
    // Hidden until setTimeLeft asks for it.
    m_leftBox->hide();

    m_animation.setInterval(kFrameMs);
    connect(&m_animation, &QTimer::timeout, this, [this] {
        // Wraps at 2.0: from 1.95, the next frame gives 0.0.
        m_phase = std::fmod(m_phase + qreal(kFrameMs) / kHalfPeriodMs, 2.0);
        update();
    });
}

void TimeIndicator::setTime(const QString& time)
{
    m_time->setText(time);
}

void TimeIndicator::setTimeLeft(const QString& note, bool shown)
{
    m_left->setText(note);
    m_leftBox->setVisible(shown);
    // Showing or hiding the badge changes the height needed, so the widget resizes itself to
    // match.
    adjustSize();
}

void TimeIndicator::setBlinking(bool blinking)
{
    // Asking for the current state again leaves the animation and its phase untouched.
    if (m_blinking == blinking) {
        return;
    }
    m_blinking = blinking;
    // Phase 0 means full opacity, so every blink starts with the dot visible, and a stopped dot is
    // drawn solid.
    m_phase = 0;
    if (blinking) {
        m_animation.start();
    } else {
        m_animation.stop();
    }
    update();
}

void TimeIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Forward then reverse: fully visible at the ends of each cycle, gone in its middle.
    const qreal opacity = m_blinking ? std::abs(1.0 - m_phase) : 1.0;
    QColor red(0xe5, 0x39, 0x35);
    // Example: phase 0.5 gives opacity 0.5, phase 1.0 gives 0, and phase 1.5 gives 0.5 again.
    red.setAlphaF(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    const QRect timeRect = m_time->geometry();
    // The dot's right edge sits 8 px left of the time label, vertically centred on it and one
    // pixel lower.
    painter.drawEllipse(
        QRectF(timeRect.left() - kDotSize - 8, timeRect.center().y() - kDotSize / 2.0 + 1, kDotSize, kDotSize));
}

} // namespace vandrel::recorder
