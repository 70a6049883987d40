#include "app/screens/guard/ip_restriction_notice_presenter.h"

#include "app/services/localization/localization.h"

#include <QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

const QString IpRestrictionNoticePresenter::kObjectName = QStringLiteral("ip_restriction_dialog");

QCoro::Task<void> IpRestrictionNoticePresenter::show(QPointer<QObject> context, QString clientIP)
{
    if (s_showing) {
        co_return;
    }
    s_showing = true;
    auto* parent = qobject_cast<QWidget*>(context.data());
    QPointer<QDialog> dialog = new QDialog(parent != nullptr ? parent->window() : nullptr);
    dialog->setObjectName(kObjectName);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(translate(QStringLiteral("ip_restriction_dialog__alert_title")));
    title->setObjectName(QStringLiteral("ip_restriction_dialog__title"));
    layout->addWidget(title);
    if (!clientIP.isEmpty()) {
        auto* ip = new QLabel(translate(
            QStringLiteral("ip_restriction_dialog__alert_ip_message"), { { QStringLiteral("ip"), clientIP } }));
        ip->setObjectName(QStringLiteral("ip_restriction_dialog__ip_message"));
        layout->addWidget(ip);
    }
    auto* message = new QLabel(translate(QStringLiteral("ip_restriction_dialog__alert_message")));
    message->setObjectName(QStringLiteral("ip_restriction_dialog__message"));
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* refresh = new QPushButton(translate(QStringLiteral("ip_restriction_dialog__refresh_button_caption")));
    refresh->setObjectName(QStringLiteral("ip_restriction_dialog__refresh_button"));
    layout->addWidget(refresh);
    QObject::connect(refresh, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) {
        dialog->deleteLater();
    }
    s_showing = false;
}

} // namespace vandrel::screens
