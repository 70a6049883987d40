/*
 * Holds the language page's logic. It lists the supported locales with display names and marks the
 * current one. It switches the locale behind a progress dialog, then leaves the page through the
 * navigator. The context widget is both the QObject parent and the route that is popped.
 */
#include "app/screens/settings/setting_select_ui_language_state.h"

#include "app/screens/subsystem_locales.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/views/common/progress_dialog.h"
#include "platform/engine/navigation/navigator.h"

#include <QPointer>

namespace vandrel::screens {

using services::AppConfig;
using services::Localization;
using services::translate;

// m_context is a QPointer, so onBackKey does nothing once the page widget is gone.
SettingSelectUiLanguageState::SettingSelectUiLanguageState(QWidget* context)
    : QObject(context)
    , m_context(context)
{
}

QList<SettingSelectUiLanguageState::Row> SettingSelectUiLanguageState::rows() const
{
    const auto current = Localization::instance().currentLocale();
    QList<Row> rows;
    for (const auto& locale : AppConfig::supportedLocales()) {
        const QString name = AppConfig::localeName(locale);
        // A locale without a configured name shows its language tag; isCurrent compares with the
        // locale active when rows() runs.
        rows.append({ locale, name.isEmpty() ? locale.toLanguageTag() : name, locale == current });
    }
    return rows;
}

QCoro::Task<void> SettingSelectUiLanguageState::choose(services::AppLocale locale)
{
    // The coroutine suspends below, and this object may be destroyed meanwhile; the guard tells.
    const QPointer<SettingSelectUiLanguageState> self(this);
    ProgressDialog::show(translate(QStringLiteral("setting_select_ui_language_page__process_dialog_message")));
    // Every open page re-translates itself on the change, in one go that holds the event loop: the
    // overlay is drawn first, so the user sees why the window stops for that moment.
    co_await ProgressDialog::drawn();
    // Gone while waiting: the dialog is still closed, but no locale is set.
    if (!self) {
        ProgressDialog::dismiss();
        co_return;
    }
    Localization::instance().setLocale(locale);
    applySubsystemLocales(Localization::instance().currentLocale());
    ProgressDialog::dismiss();
    // The page is popped only after the dialog is dismissed.
    onBackKey();
}

void SettingSelectUiLanguageState::onBackKey()
{
    if (m_context) {
        if (auto* navigator = engine::Navigator::of(m_context)) {
            navigator->popRoute(m_context);
        }
    }
}

} // namespace vandrel::screens
