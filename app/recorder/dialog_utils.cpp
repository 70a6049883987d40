/*
 * Builds and shows the recorder's two-button alert boxes as popup routes. build() makes the widget
 * tree and reports the chosen button through its callback. show() finds a navigator for the
 * context, pushes the box and turns the route's result into a bool. The three named helpers only
 * pick the RecorderDialog.
 */
#include "app/recorder/dialog_utils.h"

#include "app/recorder/localized.h"
#include "app/recorder/recorder_semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::recorder {

QWidget* DialogUtils::build(RecorderDialog dialog, std::function<void(bool)> onAnswer)
{
    // Only lowStorage gets the storage texts; lowBattery and noBattery both fall to the battery
    // title and message, so those two boxes look the same.
    const bool storage = dialog == RecorderDialog::lowStorage;
    // Made without a parent; whatever shows the box must own it.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("recorder__alert_dialog"));
    // A plain QWidget paints a style-sheet background only with this attribute set.
    box->setAttribute(Qt::WA_StyledBackground);
    // The object-name selector limits the white rounded background to the box itself, so the
    // labels and buttons inside do not inherit it.
    box->setStyleSheet(QStringLiteral("#recorder__alert_dialog { background: white; border-radius: 12px; }"));
    box->setFixedWidth(400);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(Localized::string(storage ? QStringLiteral("recorder__no_free_space_title")
                                                       : QStringLiteral("recorder__no_enough_battery_title")));
    title->setObjectName(QStringLiteral("recorder__alert_title"));
    title->setStyleSheet(QStringLiteral("color: black; font-size: 19px; font-weight: 600;"));
    title->setWordWrap(true);
    auto* message = new QLabel(Localized::string(
        storage ? QStringLiteral("recorder__no_free_space_desc") : QStringLiteral("recorder__no_enough_battery_desc")));
    message->setObjectName(QStringLiteral("recorder__alert_message"));
    message->setStyleSheet(QStringLiteral("color: #424242; font-size: 15px;"));
    message->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(Localized::string(QStringLiteral("recorder__cancel")));
    // Labelled with the key, not the translated text.
    setSemanticsLabel(cancel, QStringLiteral("recorder__cancel"));
    auto* ok = new QPushButton(Localized::string(QStringLiteral("recorder__ok")));
    setSemanticsLabel(ok, QStringLiteral("recorder__ok"));
    // Cancel is added before OK, after the stretch, so both sit at the right with OK rightmost.
    for (auto* button : { cancel, ok }) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #1e6ff1; font-size: 15px; font-weight: 600; "
                                             "padding: 8px 14px; border: none; }"));
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    // The box is the connection's context, so the connection goes away with the box; each lambda
    // holds its own copy of onAnswer.
    QObject::connect(ok, &QPushButton::clicked, box, [onAnswer] { onAnswer(true); });
    QObject::connect(cancel, &QPushButton::clicked, box, [onAnswer] { onAnswer(false); });
    return box;
}

QCoro::Task<bool> DialogUtils::show(QWidget* context, RecorderDialog dialog)
{
    // A null context uses the root navigator instead of the page's.
    auto* navigator = context != nullptr ? engine::Navigator::of(context) : engine::Navigator::root();
    if (navigator == nullptr) {
        // With no navigator, nothing is shown and the answer is the same as Cancel.
        co_return false;
    }
    QPointer<engine::Navigator> guard(navigator);
    // The callback has to exist before the box does, so it shares this pointer and reads the box
    // through it once the assignment below has filled it.
    auto box = std::make_shared<QPointer<QWidget>>();
    *box = build(dialog, [guard, box](bool answer) {
        // A click after the navigator or the box is gone does nothing.
        if (guard && *box) {
            guard->popRoute(*box, answer);
        }
    });
    engine::RouteOptions options;
    options.kind = engine::RouteKind::popup;
    // An empty handler, so Back does not close the popup.
    options.onBackRefused = [] {};
    // The route's result is optional; if it ends without one, the answer counts as false.
    const auto answer = co_await navigator->push<bool>(*box, std::move(options));
    co_return answer.value_or(false);
}

QCoro::Task<bool> DialogUtils::showLowBatteryAlertDialog(QWidget* context)
{
    return show(context, RecorderDialog::lowBattery);
}

QCoro::Task<bool> DialogUtils::showNoBatteryAlertDialog(QWidget* context)
{
    return show(context, RecorderDialog::noBattery);
}

QCoro::Task<bool> DialogUtils::showLowStorageAlertDialog(QWidget* context)
{
    return show(context, RecorderDialog::lowStorage);
}

} // namespace vandrel::recorder
