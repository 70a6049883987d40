/*
 * Shows the full-screen IP-restriction page and runs its single button. show() is the only way in:
 * a flag shared by the whole process refuses a second page, and a navigator is taken from the
 * context or else from the root. The page is pushed as a full-screen dialog, and the flag drops
 * once the route's completion resolves. The page's texts are drawn by refresh, which runs on every
 * state change and every locale change. Its button hands the re-check to IpRestrictionDialogState
 * and pops the page only when the answer is true.
 */
#include "app/screens/guard/ip_restriction_dialog.h"

#include "app/screens/guard/ip_restriction_dialog_state.h"
#include "app/services/localization/localization.h"
#include "app/views/common/button_caption.h"
#include "app/views/common/page_icons.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace vandrel::screens {

using services::translate;

const QString IpRestrictionDialog::kObjectName = QStringLiteral("ip_restriction_dialog");

namespace {

// Process-wide rather than per navigator, so at most one such page exists in the whole program.
bool g_showing = false;

} // namespace

bool IpRestrictionDialog::isShowing()
{
    return g_showing;
}

QCoro::Task<void> IpRestrictionDialog::show(QWidget* context, QString clientIP)
{
    // A second call while a page is up completes at once and does not wait for that page.
    if (g_showing) {
        co_return;
    }
    // When there is no context, or the context sits under no navigator, the root is used. When
    // neither exists, nothing is shown and the flag stays down.
    auto* navigator = context != nullptr ? engine::Navigator::of(context) : nullptr;
    if (navigator == nullptr) {
        navigator = engine::Navigator::root();
    }
    if (navigator == nullptr) {
        co_return;
    }
    // Raised before the push and the await, so any show() during the page's whole life returns at
    // once.
    g_showing = true;
    engine::RouteOptions options;
    options.kind = engine::RouteKind::fullscreenDialog;
    // An empty handler: a refused back action does nothing, and the page stays.
    options.onBackRefused = [] {};
    // The route ends however the page goes (its button, or every page cleared by a logout), so the
    // flag always comes down and a later refusal can show the page again.
    auto completion = navigator->pushRoute(new IpRestrictionDialog(std::move(clientIP)), std::move(options));
    co_await *completion;
    g_showing = false;
}

IpRestrictionDialog::IpRestrictionDialog(QString clientIP, QWidget* parent)
    : GuardPage(page_icons::shield(80, Qt::white), parent)
    , m_state(new IpRestrictionDialogState(this))
    , m_clientIP(std::move(clientIP))
{
    setObjectName(kObjectName);
    m_title = addTitle(QStringLiteral("ip_restriction_dialog__title"));
    // The IP line is created only when an address was given; this is why refresh checks m_ip for
    // null.
    if (!m_clientIP.isEmpty()) {
        m_ip = addText(QStringLiteral("ip_restriction_dialog__ip_message"), 4, 0xff);
    }
    m_message = addText(QStringLiteral("ip_restriction_dialog__message"), 12, 0x99);
    m_divider = addDivider();
    m_permission = addText(QStringLiteral("ip_restriction_dialog__permission_message"), 0, 0x99, true);
    m_button = setButton(QStringLiteral("ip_restriction_dialog__refresh_button"));
    connect(m_button, &QPushButton::clicked, this, [this] { refreshPressed(); });
    connect(m_state, &IpRestrictionDialogState::changed, this, &IpRestrictionDialog::refresh);
    connect(&services::Localization::instance(), &services::Localization::localeChanged, this,
        &IpRestrictionDialog::refresh);
    // The permission answer arrives later through changed, which redraws the page.
    m_state->start();
    // The first draw comes before that answer while galleryPermission is still false, so the
    // divider and the permission note show until the answer is in.
    refresh();
}

void IpRestrictionDialog::refresh()
{
    slogan()->setText(translate(QStringLiteral("ip_restriction_dialog__app_slogan")));
    m_title->setText(translate(QStringLiteral("ip_restriction_dialog__alert_title")));
    if (m_ip != nullptr) {
        m_ip->setText(translate(
            QStringLiteral("ip_restriction_dialog__alert_ip_message"), { { QStringLiteral("ip"), m_clientIP } }));
    }
    m_message->setText(translate(QStringLiteral("ip_restriction_dialog__alert_message")));
    m_permission->setText(translate(QStringLiteral("ip_restriction_dialog__alert_permission_message")));
    // The divider and the note hide together when the permission is held.
    m_divider->setVisible(!m_state->galleryPermission());
    m_permission->setVisible(!m_state->galleryPermission());
    m_button->setText(buttonCaption(translate(QStringLiteral("ip_restriction_dialog__refresh_button_caption"))));
    // Texts changed, and their wrapped heights depend on the new text, so the labels are fitted
    // again.
    fitTexts();
}

QCoro::Task<void> IpRestrictionDialog::refreshPressed()
{
    // The page can be destroyed during the await, for example by a logout that clears every page;
    // the guard stops the code from touching it afterwards.
    QPointer<IpRestrictionDialog> self(this);
    const bool close = co_await m_state->refresh();
    if (!self || !close) {
        co_return;
    }
    if (auto* navigator = engine::Navigator::of(this)) {
        // Popping this route resolves the completion that show() awaits, and that lowers the
        // showing flag.
        navigator->popRoute(this);
    }
}

} // namespace vandrel::screens
