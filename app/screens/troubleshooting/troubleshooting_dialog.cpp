/*
 * Builds a fixed-width white popup that lists one row for each service kind the shared
 * TroubleshootingState probes, with a close button at the top and a Retry button at the bottom.
 * Each row holds a three-page icon stack (blank, spinner, result mark) and a name label. The
 * state's changed signal drives refresh, which reads every kind's status, turns each stack to the
 * matching page, bolds the kind being scanned and enables Retry only once the scan has finished.
 * Showing the dialog starts the scan. The close button or destruction closes the state, after
 * which no result of that scan lands.
 */
#include "app/screens/troubleshooting/troubleshooting_dialog.h"

#include "app/services/api/api_scanner.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/views/common/activity_indicator.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/keyboard_scroll_area.h"
#include "app/views/common/return_key_press.h"
#include "app/views/common/semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel::screens {

using namespace services;

namespace {

// Logical side of each row's icon holder and of the drawn result mark; the tick and cross
// coordinates in resultIcon are laid out for 32.
constexpr int kIconSize = 32;

// Draws a green disc with a white tick when ok, or a red disc with a white cross otherwise, at a
// fixed pixel ratio of 2.
QPixmap resultIcon(bool ok)
{
    const qreal ratio = 2.0;
    // With a ratio of 2 the bitmap is 64x64 physical pixels, while the painter works in 32x32
    // logical units, so the mark stays sharp on dense screens.
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // The transparent fill keeps the corners outside the disc showing the dialog's white
    // background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ok ? QColor(0xFF219653) : QColor(0xFFEB5757));
    // The disc is inset 2 units on each side, giving a diameter of 28 that leaves room for the
    // antialiased edge.
    painter.drawEllipse(QRectF(2, 2, kIconSize - 4, kIconSize - 4));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (ok) {
        const QPointF tick[] = { { 9.5, 16.5 }, { 14, 21 }, { 22.5, 11.5 } };
        painter.drawPolyline(tick, 3);
    } else {
        painter.drawLine(QPointF(11, 11), QPointF(21, 21));
        painter.drawLine(QPointF(21, 11), QPointF(11, 21));
    }
    return pixmap;
}

} // namespace

TroubleshootingDialog::TroubleshootingDialog(std::shared_ptr<TroubleshootingState> state)
    : m_state(std::move(state))
{
    setObjectName(QStringLiteral("troubleshooting_dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 16, 20);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(translate(QStringLiteral("troubleshooting_dialog__title")));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    setSemanticsLabel(title, QStringLiteral("troubleshooting_dialog__title"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setFlat(true);
    close->setFixedSize(36, 36);
    close->setCursor(Qt::PointingHandCursor);
    setSemanticsLabel(close, QStringLiteral("troubleshooting_dialog__close_button"));
    ReturnKeyPress::attach(close);
    connect(close, &QPushButton::clicked, this, &TroubleshootingDialog::closePressed);
    titleRow->addWidget(close);
    layout->addLayout(titleRow);

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 8, 0, 8);
    listLayout->setSpacing(10);
    // The stack's page order is 0 blank (waiting), 1 spinner (scanning), 2 result label (done);
    // refresh selects pages by these indices, so the order must not change.
    for (const VandrelApi kind : m_state->kinds()) {
        auto* row = new QWidget;
        setSemanticsLabel(row, TroubleshootingState::rowLabel(kind));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* iconHolder = new QWidget;
        iconHolder->setFixedSize(kIconSize, kIconSize);
        // The stack is installed as iconHolder's layout, which is how refresh finds it again
        // through icon->layout().
        auto* iconStack = new QStackedLayout(iconHolder);
        iconStack->addWidget(new QWidget);
        auto* spinner = new ActivityIndicator;
        spinner->setContentsMargins(4, 4, 4, 4);
        iconStack->addWidget(spinner);
        auto* result = new QLabel;
        iconStack->addWidget(result);
        rowLayout->addWidget(iconHolder);
        auto* name = new QLabel(apiName(kind));
        QFont font = name->font();
        font.setPixelSize(16);
        name->setFont(font);
        rowLayout->addWidget(name, 1);
        listLayout->addWidget(row);
        // QMap keys by kind, so refresh visits rows in key order rather than list order; only the
        // order of updates is affected.
        m_rows.insert(kind, Row { iconHolder, name });
    }
    auto* scroll = new KeyboardScrollArea;
    setSemanticsLabel(scroll, QStringLiteral("troubleshooting_dialog__list"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the scroll area and its inner widgets transparent so the dialog's painted white shows
    // through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // 42 per row plus 16 for the list's 8+8 margins, capped at 320: 6 kinds give 268, while 8
    // kinds would give 352, which is clamped to 320 and then scrolls.
    scroll->setMinimumHeight(std::min(int(m_state->kinds().size()) * 42 + 16, 320));
    layout->addWidget(scroll, 1);

    m_retry = new QPushButton(translate(QStringLiteral("troubleshooting_dialog__retry_button_caption")));
    m_retry->setFixedHeight(44);
    m_retry->setCursor(Qt::PointingHandCursor);
    setSemanticsLabel(m_retry, QStringLiteral("troubleshooting_dialog__retry_button"));
    ReturnKeyPress::attach(m_retry);
    // retry's result is ignored; it refuses while a scan runs, and refresh keeps the button
    // disabled until then.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_state->retry(); });
    layout->addWidget(m_retry);

    // Connected before the first refresh so the rows start in the waiting state; the scan itself
    // begins only in showEvent.
    connect(m_state.get(), &TroubleshootingState::changed, this, &TroubleshootingDialog::refresh);
    refresh();
}

TroubleshootingDialog::~TroubleshootingDialog()
{
    // Detached first so no changed signal reaches refresh on a widget being torn down. close then
    // cancels a probe in flight and advances the generation, so the running scan stops at its next
    // step.
    m_state->disconnect(this);
    m_state->close();
}

QCoro::Task<> TroubleshootingDialog::show(QWidget* context)
{
    // Without a navigator for the context, nothing is created or shown.
    auto* navigator = engine::Navigator::of(context);
    if (navigator == nullptr) {
        co_return;
    }
    // The state gets its config and scanner from the service locator and is owned through the
    // dialog's shared pointer.
    auto state = std::make_shared<TroubleshootingState>(locate<AppConfig>(), locate<ApiScanner>());
    auto* dialog = new TroubleshootingDialog(std::move(state));
    engine::RouteOptions options;
    options.kind = engine::RouteKind::popup;
    // Only the close button ends the dialog.
    options.onBackRefused = [] {};
    co_await navigator->push(dialog, std::move(options));
}

void TroubleshootingDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // start ignores the call once a scan has begun, even after it finished, because m_running
    // stays set; showing the dialog again never rescans, only Retry does.
    m_state->start();
}

void TroubleshootingDialog::closePressed()
{
    // The guard makes repeated clicks close the state and pop the route only once.
    if (m_closing) {
        return;
    }
    m_closing = true;
    // The state is closed before the pop, so the probe is cancelled even when no navigator is
    // found and the dialog stays up.
    m_state->close();
    if (auto* navigator = engine::Navigator::of(this)) {
        navigator->popRoute(this);
    }
}

void TroubleshootingDialog::refresh()
{
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        const ApiStatus status = m_state->status(it.key());
        // The static cast relies on the QStackedLayout the constructor installed on each icon
        // holder.
        auto* stack = static_cast<QStackedLayout*>(it->icon->layout());
        switch (status.status) {
        case ApiScanStatus::waiting:
            stack->setCurrentIndex(0);
            break;
        case ApiScanStatus::scanning:
            stack->setCurrentIndex(1);
            break;
        case ApiScanStatus::done:
            // The result label's pixmap is redrawn on each refresh while done, and its object name
            // becomes "ok" or "failed", so the outcome can be found by name.
            static_cast<QLabel*>(stack->widget(2))->setPixmap(resultIcon(status.ok));
            static_cast<QLabel*>(stack->widget(2))
                ->setObjectName(status.ok ? QStringLiteral("ok") : QStringLiteral("failed"));
            stack->setCurrentIndex(2);
            break;
        }
        QFont font = it->name->font();
        // Only the name of the kind being probed is bold; every other state uses the regular
        // weight.
        font.setBold(status.status == ApiScanStatus::scanning);
        it->name->setFont(font);
    }
    // Retry is usable only once every kind has been probed.
    m_retry->setEnabled(m_state->scanFinished());
    const QColor blue = colors::blue();
    // The stylesheet has no disabled rule, so the disabled look is made by swapping the background
    // to the same blue at alpha 128.
    m_retry->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: "
                       "22px; font-weight: bold; font-size: 16px; }")
            .arg(m_state->scanFinished()
                    ? blue.name()
                    : QStringLiteral("rgba(%1,%2,%3,128)").arg(blue.red()).arg(blue.green()).arg(blue.blue())));
}

void TroubleshootingDialog::paintEvent(QPaintEvent*)
{
    // With the translucent background, filling a rounded rect of radius 12 leaves the corners
    // see-through.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), 12, 12);
}

} // namespace vandrel::screens
