/*
 * Shows the session-expiry popup. With seconds left it counts down once a second, offers logout or
 * continue, and logs out by itself when the count runs out; with zero seconds it only reports the
 * logout, with a single OK button. show() pushes the dialog as a popup route and starts the
 * ticker. The buttons and tick() end it through finish(), which stops the ticker and pops the
 * route with an int code; show() maps that code back to a result. The ticker can be passed in;
 * otherwise a one-second QTimer drives it.
 */
#include "app/screens/guard/auto_logout_dialog.h"

#include "app/services/localization/localization.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/button_caption.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vandrel::screens {

using services::AutoLogoutDialogResult;
using services::translate;

const QString AutoLogoutDialog::kObjectName = QStringLiteral("auto_logout_dialog");

namespace {

// Route results; none stands for "continue".
constexpr int kLogout = 1;
// Both codes are nonzero because show() reads an empty route value as 0, which means continue.
constexpr int kAutoLogout = 2;

// The default ticker: one QTimer timeout per second until it is stopped.
class SecondTicker : public CountdownTicker {
public:
    SecondTicker() { m_timer.setInterval(1000); }
    void start(std::function<void()> onTick) override
    {
        // Drops the previous callback, so starting again never runs two callbacks per tick.
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(&m_timer, &QTimer::timeout, std::move(onTick));
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

} // namespace

AutoLogoutDialog::AutoLogoutDialog(QWidget* context, int seconds, std::unique_ptr<CountdownTicker> ticker)
    : m_context(context)
    , m_remaining(seconds)
{
    setObjectName(kObjectName);
    m_title = setTitle(QString(), QStringLiteral("auto_logout_dialog__title"));
    m_message = setMessage(QString(), QStringLiteral("auto_logout_dialog__message"));
    m_first = addButton(QString(), colors::blue(), true, QStringLiteral("auto_logout_dialog__ok_button"));
    // Only a real countdown gets a continue button and a ticker; otherwise both stay null,
    // isCounting() is false and tick() never runs.
    if (seconds > 0) {
        m_continue = addButton(QString(), colors::blue(), false, QStringLiteral("auto_logout_dialog__continue_button"));
        m_ticker = ticker ? std::move(ticker) : std::make_unique<SecondTicker>();
        connect(m_continue, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    }
    finishActions();
    connect(m_first, &QPushButton::clicked, this, [this] { finish(AutoLogoutDialogResult::logout); });
    connect(
        &services::Localization::instance(), &services::Localization::localeChanged, this, &AutoLogoutDialog::refresh);
    refresh();
}

// A dialog that opens already at zero: the logged-out texts and only the OK button.
AutoLogoutDialog* AutoLogoutDialog::expired(QWidget* context)
{
    return new AutoLogoutDialog(context, 0);
}

bool AutoLogoutDialog::isCounting() const
{
    return m_ticker != nullptr && m_ticker->isActive();
}

void AutoLogoutDialog::refresh()
{
    // The texts follow m_remaining, so this serves both as the locale handler and as the redraw
    // after each tick.
    if (m_remaining > 0) {
        m_title->setText(translate(QStringLiteral("auto_logout_dialog__about_to_expire_title")));
        m_message->setText(translate(QStringLiteral("auto_logout_dialog__about_to_expire_message"),
            { { QStringLiteral("seconds"), QString::number(m_remaining) } }));
        m_first->setText(buttonCaption(translate(QStringLiteral("auto_logout_dialog__logout_button_caption"))));
    } else {
        m_title->setText(translate(QStringLiteral("auto_logout_dialog__logged_out_title")));
        m_message->setText(translate(QStringLiteral("auto_logout_dialog__logged_out_message")));
        m_first->setText(buttonCaption(translate(QStringLiteral("auto_logout_dialog__ok_button_caption"))));
    }
    if (m_continue != nullptr) {
        m_continue->setText(buttonCaption(translate(QStringLiteral("auto_logout_dialog__continue_button_caption"))));
    }
}

void AutoLogoutDialog::tick()
{
    // With 3 seconds, the first two ticks leave 2 and 1 and redraw. The third sees before == 1 and
    // ends with autoLogout, so zero is never shown.
    const int before = m_remaining--;
    if (before == 1 || m_remaining < 0) {
        finish(AutoLogoutDialogResult::autoLogout);
        return;
    }
    refresh();
}

void AutoLogoutDialog::finish(std::optional<AutoLogoutDialogResult> result)
{
    // The count never outlives the dialog's answer.
    if (m_ticker != nullptr) {
        m_ticker->stop();
    }
    // Without a navigator, nothing is popped and no result reaches show().
    auto* navigator = engine::Navigator::of(this);
    if (navigator == nullptr) {
        return;
    }
    // Continue leaves the value empty, which show() reads as none.
    QVariant value;
    if (result == AutoLogoutDialogResult::logout) {
        value = kLogout;
    } else if (result == AutoLogoutDialogResult::autoLogout) {
        value = kAutoLogout;
    }
    navigator->popRoute(this, value);
}

QCoro::Task<std::optional<AutoLogoutDialogResult>> AutoLogoutDialog::show()
{
    // Prefers the context's navigator, then the root one. With neither, the dialog deletes itself
    // and answers none without being shown.
    auto* navigator = m_context != nullptr ? engine::Navigator::of(m_context) : nullptr;
    if (navigator == nullptr) {
        navigator = engine::Navigator::root();
    }
    if (navigator == nullptr) {
        deleteLater();
        co_return std::nullopt;
    }
    engine::RouteOptions options;
    options.kind = engine::RouteKind::popup;
    // The back action leaves it open.
    options.onBackRefused = [] {};
    auto completion = navigator->pushRoute(this, std::move(options));
    // Started only after the push, so no tick runs before the dialog is on a route.
    if (m_ticker != nullptr) {
        m_ticker->start([this] { tick(); });
    }
    const QVariant value = co_await *completion;
    // Any other value, including the empty one that continue sends, maps to none.
    switch (value.toInt()) {
    case kLogout:
        co_return AutoLogoutDialogResult::logout;
    case kAutoLogout:
        co_return AutoLogoutDialogResult::autoLogout;
    default:
        co_return std::nullopt;
    }
}

} // namespace vandrel::screens
