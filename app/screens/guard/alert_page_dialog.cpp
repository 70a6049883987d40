/*
 * Builds a full-screen guard page with a help icon, the caller's already translated title and
 * message, and one confirm button whose callback decides what follows. Only the slogan is
 * translated here, so it is set again on every locale change and the texts are refit after it.
 */
#include "app/screens/guard/alert_page_dialog.h"

#include "app/services/localization/localization.h"
#include "app/views/common/button_caption.h"
#include "app/views/common/page_icons.h"

#include <QLabel>
#include <QPushButton>

namespace vandrel::screens {

AlertPageDialog::AlertPageDialog(const QString& title, const QString& message, const QString& buttonTitle,
    std::function<void()> onConfirm, QWidget* parent)
    // A question, not a warning: the page helps a user who does not know something.
    : GuardPage(page_icons::help(80, Qt::white), parent)
{
    setObjectName(QStringLiteral("alert_page_dialog"));
    addTitle(QStringLiteral("alert_page_dialog__title"))->setText(title);
    addText(QStringLiteral("alert_page_dialog__message"), 12, 0x99)->setText(message);
    m_button = setButton(QStringLiteral("alert_page_dialog__confirm_button"));
    m_button->setText(buttonCaption(buttonTitle));
    // An empty callback leaves the button doing nothing, and the page stays open.
    connect(m_button, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] {
        if (onConfirm) {
            onConfirm();
        }
    });
    // The caller's texts come translated; only the slogan is the page's own.
    connect(
        &services::Localization::instance(), &services::Localization::localeChanged, this, &AlertPageDialog::refresh);
    refresh();
}

engine::RouteOptions AlertPageDialog::routeOptions()
{
    engine::RouteOptions options;
    options.kind = engine::RouteKind::fullscreenDialog;
    // A no-op handler for a refused back action, so pressing back leaves the page in place.
    options.onBackRefused = [] {};
    return options;
}

void AlertPageDialog::refresh()
{
    slogan()->setText(services::translate(QStringLiteral("alert_page_dialog__app_slogan")));
    // Refits after the slogan changes, since a new translation can differ in length.
    fitTexts();
}

} // namespace vandrel::screens
