#include "app/screens/settings/setting_select_ui_language_state.h"

#include "app/screens/subsystem_locales.h"
#include "app/screens/view_common/progress_dialog.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "platform/engine/navigation/navigator.h"

namespace vandrel::screens {

using services::AppConfig;
using services::Localization;
using services::translate;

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
        rows.append({ locale, name.isEmpty() ? locale.toLanguageTag() : name, locale == current });
    }
    return rows;
}

QCoro::Task<void> SettingSelectUiLanguageState::choose(services::AppLocale locale)
{
    ProgressDialog::show(translate(QStringLiteral("setting_select_ui_language_page__process_dialog_message")));
    // Every open page re-translates itself on the localisation's change signal.
    Localization::instance().setLocale(locale);
    applySubsystemLocales(Localization::instance().currentLocale());
    ProgressDialog::dismiss();
    onBackKey();
    co_return;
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
