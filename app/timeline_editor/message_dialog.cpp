/*
 * Shows a modal popup with an optional title, a scrollable message and one or two buttons, and
 * resolves to whether the user confirmed. The box is pushed as a popup route on the context
 * widget's navigator, or else on the root navigator. Each button pops that route with its own
 * answer, and the awaited push yields that answer. onConfirm runs only on confirmation and only
 * after the route has gone. With no navigator at all the task returns false at once and never
 * calls onConfirm.
 */
#include "app/timeline_editor/message_dialog.h"

#include "app/timeline_editor/editor_theme.h"
#include "app/views/common/keyboard_scroll_area.h"
#include "app/views/common/return_key_press.h"
#include "app/views/common/semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::timeline_editor {

namespace {

class DialogBox : public QWidget {
public:
    DialogBox()
    {
        setObjectName(QStringLiteral("message_dialog"));
        setFixedWidth(320);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::surface());
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

// A flat, primary-coloured text button that also fires on the Return key. bold marks the confirm
// button.
QPushButton* actionButton(const QString& title, bool bold, const QString& label)
{
    auto* button = new QPushButton(title);
    screens::setSemanticsLabel(button, label);
    screens::ReturnKeyPress::attach(button);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 14pt; font-weight: %2; border: none; "
                                         "padding: 8px 12px; }")
                              .arg(theme::primary().name(), bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    return button;
}

} // namespace

QCoro::Task<bool> MessageDialog::show(QString confirmTitle, QWidget* context, QString message,
    std::optional<QString> title, std::optional<QString> cancelTitle, std::function<void()> onConfirm)
{
    auto* navigator = context != nullptr ? engine::Navigator::of(context) : nullptr;
    if (navigator == nullptr) {
        navigator = engine::Navigator::root();
    }
    if (navigator == nullptr) {
        co_return false;
    }
    auto* box = new DialogBox;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 16, 8);
    column->setSpacing(12);
    const QString textStyle = QStringLiteral("color: white; background: transparent;");
    if (title) {
        auto* titleLabel = new QLabel(*title);
        screens::setSemanticsLabel(titleLabel, QStringLiteral("message_dialog__title"));
        titleLabel->setStyleSheet(textStyle + QStringLiteral("font-size: 16pt; font-weight: bold;"));
        titleLabel->setWordWrap(true);
        column->addWidget(titleLabel);
    }
    auto* messageLabel = new QLabel(message);
    screens::setSemanticsLabel(messageLabel, QStringLiteral("message_dialog__message"));
    messageLabel->setWordWrap(true);
    messageLabel->setStyleSheet(textStyle);
    auto* scroll = new screens::KeyboardScrollArea;
    screens::setSemanticsLabel(scroll, QStringLiteral("message_dialog__message_scroll"));
    scroll->setWidget(messageLabel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll->setMaximumHeight(240);
    // The scroll area is sized to the message wrapped at 270 px, plus 4, and capped at 240. A
    // message that needs 100 px gets a 104 px area, and a longer one scrolls within 240.
    scroll->setMinimumHeight(std::min(240, messageLabel->heightForWidth(270) + 4));
    column->addWidget(scroll);

    auto* row = new QHBoxLayout;
    row->addStretch();
    // A guarded pointer, so clicks do nothing if the navigator is destroyed while the dialog is
    // up.
    QPointer<engine::Navigator> nav(navigator);
    if (cancelTitle) {
        auto* cancel = actionButton(*cancelTitle, false, QStringLiteral("message_dialog__cancel_button"));
        // Cancel pops the box's own route with false. Confirm does the same with true.
        QObject::connect(cancel, &QPushButton::clicked, box, [nav, box] {
            if (nav) {
                nav->popRoute(box, false);
            }
        });
        row->addWidget(cancel);
    }
    auto* confirm = actionButton(confirmTitle, true, QStringLiteral("message_dialog__ok_button"));
    QObject::connect(confirm, &QPushButton::clicked, box, [nav, box] {
        if (nav) {
            nav->popRoute(box, true);
        }
    });
    row->addWidget(confirm);
    column->addLayout(row);

    engine::RouteOptions options;
    options.kind = engine::RouteKind::popup;
    // Back presses are refused and this handler does nothing, so the dialog is closed by its
    // buttons.
    options.onBackRefused = [] {};
    const auto answer = co_await navigator->push<bool>(box, std::move(options));
    // A route that closes without a value counts as not confirmed.
    const bool confirmed = answer.value_or(false);
    // After the dialog has closed, as a pressed button's follow-up.
    if (confirmed && onConfirm) {
        onConfirm();
    }
    co_return confirmed;
}

} // namespace vandrel::timeline_editor
