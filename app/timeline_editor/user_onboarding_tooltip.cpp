/*
 * Shows the current onboarding hint's translated text and a close icon in a rounded bubble with a
 * downward arrow under its middle. It listens to the hint state's changed signal to show, hide and
 * re-place itself. It also filters every event in the application, so that a press or touch
 * anywhere advances a due hint.
 */
#include "app/timeline_editor/user_onboarding_tooltip.h"

#include "app/services/localization/localization.h"
#include "app/timeline_editor/editor_icons.h"
#include "app/timeline_editor/editor_theme.h"
#include "app/timeline_editor/onboarding_hint_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vandrel::timeline_editor {

namespace {

constexpr int kArrowHeight = 8;
// The one step's margins.
constexpr int kMarginLeft = 60;
constexpr int kMarginBottom = 2;

} // namespace

UserOnboardingTooltip::UserOnboardingTooltip(OnboardingHintState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("user_onboarding_tooltip"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin also reserves the arrow's height, because paintEvent draws the arrow below
    // the bubble rectangle.
    row->setContentsMargins(16, 8, 16, 8 + kArrowHeight);
    row->setSpacing(16);
    m_text = new QLabel;
    m_text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_text->setWordWrap(true);
    m_text->setMaximumWidth(360);
    m_close = new QLabel;
    m_close->setPixmap(icons::icon(icons::Kind::close, Qt::white, Qt::white, 16).pixmap(16, 16));
    row->addWidget(m_text);
    row->addWidget(m_close);
    connect(state, &OnboardingHintState::changed, this, [this] { refresh(); });
    // The filter sits on the whole application, so it sees presses on every widget, not only on
    // this one; the destructor removes it.
    qApp->installEventFilter(this);
    refresh();
}

UserOnboardingTooltip::~UserOnboardingTooltip()
{
    qApp->removeEventFilter(this);
}

void UserOnboardingTooltip::placeAbove(const QRect& anchor)
{
    m_anchor = anchor;
    adjustSize();
    // The step's margin from the anchor's left, unless the arrow under the bubble's middle would
    // then point past a narrow anchor's end.
    const int arrow = std::clamp(anchor.left() + kMarginLeft + width() / 2, anchor.left(), anchor.right());
    // Example with an anchor from x = 100 to 400 and a width of 200: the arrow goes at 100 + 60 +
    // 100 = 260, so x = 160. The bubble never starts left of the parent's edge.
    const int x = std::max(0, arrow - width() / 2);
    move(x, anchor.top() - height() - kMarginBottom);
}

bool UserOnboardingTooltip::eventFilter(QObject* watched, QEvent* event)
{
    // Only widget targets count, and only while the hint is due. The event is never consumed, so
    // the press still reaches its target.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) && watched->isWidgetType()
        && m_state && m_state->isDue()) {
        m_state->onPointerDown();
    }
    return QWidget::eventFilter(watched, event);
}

void UserOnboardingTooltip::refresh()
{
    const bool visible = m_state && m_state->isVisible();
    if (visible) {
        m_text->setText(services::translate(m_state->currentKey()));
        // The last anchor is reused because new text can change the bubble's size; with no anchor
        // yet, the bubble keeps its position.
        if (!m_anchor.isNull()) {
            placeAbove(m_anchor);
        }
        raise();
    }
    setVisible(visible);
}

void UserOnboardingTooltip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble(0, 0, width(), height() - kArrowHeight);
    QPainterPath path;
    path.addRoundedRect(bubble, 4, 4);
    const double middle = width() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(middle - kArrowHeight, bubble.bottom());
    arrow.lineTo(middle, bubble.bottom() + kArrowHeight);
    arrow.lineTo(middle + kArrowHeight, bubble.bottom());
    arrow.closeSubpath();
    // The bubble and the arrow are united into one path, so they fill as a single shape with no
    // seam.
    painter.fillPath(path.united(arrow), theme::primary());
}

} // namespace vandrel::timeline_editor
