/*
 * Shows an app error as a popup alert through the context's navigator, falling back to the root
 * one, and runs the confirm callback only after the button has closed it. The title is "Error"
 * followed by the numeric code, the message is the error's text, and a placeholder comes before
 * the single button.
 */
#include "app/views/common/error_dialog.h"

#include "app/views/common/alert_box.h"
#include "app/views/common/app_colors.h"
#include "platform/engine/navigation/navigator.h"

#include <QPushButton>

namespace vandrel::screens {

ErrorDialog::ErrorDialog(
    QWidget* context, services::AppError error, QString buttonTitle, std::function<void()> onConfirm)
    : m_context(context)
    , m_error(std::move(error))
    , m_buttonTitle(std::move(buttonTitle))
    , m_onConfirm(std::move(onConfirm))
{
}

QCoro::Task<> ErrorDialog::show() const
{
    auto* navigator = m_context != nullptr ? engine::Navigator::of(m_context) : nullptr;
    if (navigator == nullptr) {
        navigator = engine::Navigator::root();
    }
    // With no navigator at all, nothing is shown and onConfirm never runs.
    if (navigator == nullptr) {
        co_return;
    }
    auto* box = new AlertBox;
    box->setObjectName(QStringLiteral("error_dialog"));
    box->setTitle(QStringLiteral("Error ") + QString::number(m_error.code), QStringLiteral("error_dialog__title"));
    box->setMessage(m_error.message, QStringLiteral("error_dialog__message"));
    box->addPlaceholder();
    auto* button = box->addButton(m_buttonTitle, colors::blue(), false, QStringLiteral("error_dialog__ok_button"));
    box->finishActions();
    // The navigator is held as a QPointer so it is not used once it is gone; popRoute with true
    // gives the result that the push below waits for.
    QObject::connect(button, &QPushButton::clicked, box, [navigator = QPointer(navigator), box] {
        if (navigator != nullptr) {
            navigator->popRoute(box, true);
        }
    });

    // The back action must not close it unseen: the follow-up (a logout after an expired
    // session) belongs to the button.
    engine::RouteOptions options;
    options.kind = engine::RouteKind::popup;
    options.onBackRefused = [] {};
    // Copied before the await, so the call after it does not read a member of this dialog object.
    const auto onConfirm = m_onConfirm;
    const auto pressed = co_await navigator->push<bool>(box, std::move(options));
    // A missing or false result skips onConfirm; only the button's true result runs it.
    if (pressed.value_or(false) && onConfirm) {
        onConfirm();
    }
}

} // namespace vandrel::screens
