/*
 * Shows a message as a popup alert pushed on a navigator and returns, as a coroutine, whether it
 * was confirmed. Each button runs its action's callback, then pops the alert with true unless it
 * is the cancel button. The pushed route's answer becomes the result.
 */
#include "app/views/common/message_dialog.h"

#include "app/views/common/alert_box.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/app_message_action.h"
#include "platform/engine/navigation/navigator.h"

#include <QPointer>
#include <QPushButton>

namespace vandrel::screens {

namespace {

QString labelOf(AppMessageActionStyle style)
{
    switch (style) {
    case AppMessageActionStyle::cancel:
        return QStringLiteral("message_dialog__cancel_button");
    case AppMessageActionStyle::destructive:
        return QStringLiteral("message_dialog__destructive_button");
    case AppMessageActionStyle::normal:
        break;
    }
    return QStringLiteral("message_dialog__ok_button");
}

} // namespace

QCoro::Task<bool> MessageDialog::show(QWidget* context, const QString& message, const QString& title,
    std::optional<QString> cancelTitle, QString confirmTitle, std::function<void()> onConfirm)
{
    // The navigator nearest the context is preferred, with the root one as fallback. With neither,
    // nothing is shown and the answer is false.
    auto* navigator = context != nullptr ? engine::Navigator::of(context) : nullptr;
    if (navigator == nullptr) {
        navigator = engine::Navigator::root();
    }
    if (navigator == nullptr) {
        co_return false;
    }

    QList<AppMessageAction> actions;
    if (cancelTitle) {
        actions.append({ AppMessageActionStyle::cancel, *cancelTitle, {}, false });
    }
    // The confirm action is the default one; the cancel action is added only when a cancel title
    // is given.
    actions.append({ AppMessageActionStyle::normal, confirmTitle, std::move(onConfirm), true });

    auto* box = new AlertBox;
    box->setObjectName(QStringLiteral("message_dialog"));
    box->setTitle(title, QStringLiteral("message_dialog__title"));
    box->setMessage(message, QStringLiteral("message_dialog__message"));
    for (const auto& action : AppMessageAction::sorted(actions)) {
        const QColor color = action.style == AppMessageActionStyle::destructive ? colors::red() : colors::blue();
        auto* button = box->addButton(action.title, color, action.isDefault, labelOf(action.style));
        // The navigator is held weakly, since it may be gone by the time a button is pressed; the
        // action is captured by value.
        QObject::connect(button, &QPushButton::clicked, box, [navigator = QPointer(navigator), box, action] {
            if (action.onConfirm) {
                action.onConfirm();
            }
            if (navigator != nullptr) {
                navigator->popRoute(box, action.style != AppMessageActionStyle::cancel);
            }
        });
    }
    box->finishActions();

    engine::RouteOptions options;
    options.kind = engine::RouteKind::popup;
    options.onBackRefused = [] {};
    const auto answer = co_await navigator->push<bool>(box, std::move(options));
    // An answer without a value becomes false.
    co_return answer.value_or(false);
}

} // namespace vandrel::screens
