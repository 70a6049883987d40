/*
 * Shows one message at a time in a rounded dark bar. present decides whether a message is timed or
 * lasting, and display sets the text, places the bar and raises it. dismiss is reached from the
 * single-shot timer or the close button; it either brings back the lasting message kept in
 * m_lasting or hides the bar. m_showingTimed and m_lasting are the state every call reads, and
 * place reads the parent's current size each time display runs.
 */
#include "app/recorder/snack_bar.h"

#include "app/recorder/recorder_icons.h"
#include "app/recorder/recorder_semantics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace vandrel::recorder {

namespace {

// How long a timed message stays before the timer calls dismiss.
constexpr int kTimedMs = 4000;
constexpr int kDismissIcon = 18;
constexpr int kMargin = 20;
constexpr int kMaximumWidth = 640;

} // namespace

SnackBar::SnackBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recorder__snack_bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("recorder__snack_bar_message"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setStyleSheet(QStringLiteral("color: white; font-size: 14px; padding: 4px 0;"));
    row->addWidget(m_label, 1);
    m_dismiss = new QPushButton(this);
    setSemanticsLabel(m_dismiss, QStringLiteral("recorder__snack_bar_dismiss"));
    m_dismiss->setFlat(true);
    m_dismiss->setFixedSize(32, 32);
    m_dismiss->setIcon(icons::close(kDismissIcon, Qt::white));
    m_dismiss->setIconSize(QSize(kDismissIcon, kDismissIcon));
    m_dismiss->setCursor(Qt::PointingHandCursor);
    m_dismiss->setFocusPolicy(Qt::NoFocus);
    m_dismiss->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kTimedMs);
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    connect(m_dismiss, &QAbstractButton::clicked, this, &SnackBar::dismiss);
    // Starts hidden; only display shows it.
    hide();
}

void SnackBar::present(const QString& message, SnackBarDuration duration)
{
    // A timed message leaves m_lasting alone, so a lasting message shown before it is set aside
    // rather than lost. A lasting message replaces m_lasting and stops any pending timeout, so it
    // is not cut short.
    m_showingTimed = duration == SnackBarDuration::timed;
    if (m_showingTimed) {
        // start restarts a running timer, so a second timed message gets its own full 4000 ms.
        m_timer->start();
    } else {
        m_lasting = message;
        m_timer->stop();
    }
    display(message);
}

void SnackBar::dismiss()
{
    // Only the end of a timed message can bring the lasting one back; dismissing a lasting message
    // clears it for good.
    if (m_showingTimed) {
        m_showingTimed = false;
        m_timer->stop();
        if (!m_lasting.isEmpty()) {
            display(m_lasting);
            return;
        }
    }
    m_lasting.clear();
    hide();
}

void SnackBar::dropLasting()
{
    m_lasting.clear();
    // While a timed message shows, the bar stays; its timeout then finds m_lasting empty and
    // hides.
    if (!m_showingTimed) {
        hide();
    }
}

void SnackBar::place()
{
    auto* area = parentWidget();
    if (area == nullptr) {
        return;
    }
    // Example: a parent 500 wide gives min(460, 640) = 460 and x = 20. One 1000 wide gives 640 and
    // x = 180. One narrower than 40 clamps the width to 0.
    const int width = std::max(0, std::min(area->width() - 2 * kMargin, kMaximumWidth));
    // The height follows the wrapped label at that width, and the bar grows upward: its bottom
    // edge stays 20 px above the parent's bottom.
    const int height = heightForWidth(width);
    setGeometry((area->width() - width) / 2, area->height() - kMargin - height, width, height);
}

void SnackBar::display(const QString& message)
{
    m_label->setText(message);
    place();
    show();
    // raise keeps the bar above sibling widgets created after it.
    raise();
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x32, 0x32, 0x32));
    // The widget fills itself: this rounded rectangle is the bar's only background behind the
    // label and button.
    painter.drawRoundedRect(rect(), 4, 4);
}

} // namespace vandrel::recorder
