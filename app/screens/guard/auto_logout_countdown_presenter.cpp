#include "app/screens/guard/auto_logout_countdown_presenter.h"

#include "app/services/localization/localization.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::AutoLogoutDialogResult;
using services::translate;

const QString AutoLogoutCountdownPresenter::kObjectName = QStringLiteral("auto_logout_dialog");

namespace {

enum Answer { stay = 1, logoutNow = 2, ranOut = 3 };

// Only its buttons and the countdown close it: Escape does nothing.
class CountdownDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void reject() override { }
};

QWidget* windowOf(const QPointer<QObject>& context)
{
    auto* widget = qobject_cast<QWidget*>(context.data());
    return widget != nullptr ? widget->window() : nullptr;
}

} // namespace

QCoro::Task<std::optional<AutoLogoutDialogResult>> AutoLogoutCountdownPresenter::show(
    QPointer<QObject> context, int countdownSeconds)
{
    QPointer<QDialog> dialog = new CountdownDialog(windowOf(context));
    dialog->setObjectName(kObjectName);
    dialog->setModal(true);
    dialog->setWindowTitle(translate(QStringLiteral("auto_logout_dialog__about_to_expire_title")));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(translate(QStringLiteral("auto_logout_dialog__about_to_expire_title")));
    title->setObjectName(QStringLiteral("auto_logout_dialog__title"));
    auto* message = new QLabel;
    message->setObjectName(QStringLiteral("auto_logout_dialog__message"));
    message->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    auto* logout = new QPushButton(translate(QStringLiteral("auto_logout_dialog__logout_button_caption")));
    logout->setObjectName(QStringLiteral("auto_logout_dialog__ok_button"));
    auto* stayButton = new QPushButton(translate(QStringLiteral("auto_logout_dialog__continue_button_caption")));
    stayButton->setObjectName(QStringLiteral("auto_logout_dialog__continue_button"));
    buttons->addWidget(logout);
    buttons->addWidget(stayButton);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addLayout(buttons);

    int remaining = countdownSeconds;
    const auto showRemaining = [&remaining, message] {
        message->setText(translate(QStringLiteral("auto_logout_dialog__about_to_expire_message"),
            { { QStringLiteral("seconds"), QString::number(remaining) } }));
    };
    showRemaining();
    auto* timer = new QTimer(dialog);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, dialog, [&remaining, showRemaining, timer, dialog] {
        --remaining;
        if (remaining <= 0) {
            timer->stop();
            dialog->done(ranOut);
            return;
        }
        showRemaining();
    });
    QObject::connect(logout, &QPushButton::clicked, dialog, [timer, dialog] {
        timer->stop();
        dialog->done(logoutNow);
    });
    QObject::connect(stayButton, &QPushButton::clicked, dialog, [timer, dialog] {
        timer->stop();
        dialog->done(stay);
    });
    if (countdownSeconds > 0) {
        timer->start();
    }
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) {
        dialog->deleteLater();
    }
    switch (answer) {
    case logoutNow:
        co_return AutoLogoutDialogResult::logout;
    case ranOut:
        co_return AutoLogoutDialogResult::autoLogout;
    default:
        co_return std::nullopt;
    }
}

} // namespace vandrel::screens
