/*
 * Asks the user, through the page's actions, what to do after the service could not be reached.
 */
#include "app/screens/login/service_error_question.h"

#include "app/screens/login/login_page_actions.h"
#include "app/services/api/vandrel_api.h"
#include "app/services/localization/localization.h"

namespace vandrel::screens {

using services::translate;

QCoro::Task<bool> askAboutServiceError(LoginPageActions& actions)
{
    // The message names the admin API through apiName.
    const services::TranslationArgs args { { QStringLiteral("name"), services::apiName(services::VandrelApi::admin) } };
    const QString message = translate(QStringLiteral("api_error_dialog__message"), args);
    const QString title = translate(QStringLiteral("api_error_dialog__title"));
    const QString ignore = translate(QStringLiteral("api_error_dialog__ignore_button_caption"));
    const QString troubleshooting = translate(QStringLiteral("api_error_dialog__troubleshooting_button_caption"));
    // The answer of showMessage is passed through unchanged, and the two captions become the
    // ignore and troubleshooting buttons.
    co_return co_await actions.showMessage(message, title, ignore, troubleshooting);
}

} // namespace vandrel::screens
