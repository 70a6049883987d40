/*
 * Implements the settings logic as a QObject under the page. Getters read the profile repository,
 * config and localization afresh on each call. Actions push the language page, write switches
 * through the profile, open legal URLs with the launcher, run the logout sequence or pop the
 * route. start loads the version and avatar once, then reloads the avatar on each allowed IP
 * access result until the destructor cancels that subscription. Anything the page must repaint is
 * signalled through changed.
 */
#include "app/screens/settings/setting_page_state.h"

#include "app/screens/home/logout_sequence.h"
#include "app/screens/login/pending_login_routes.h"
#include "app/screens/settings/setting_select_ui_language_page.h"
#include "app/services/api/ip_restriction_api.h"
#include "app/services/api/vandrel_api.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/services/repository/profile_repository.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/package_info/package_info.h"
#include "platform/plugins/url_launcher/qt_url_launcher.h"

namespace vandrel::screens {

using services::translate;

const QString SettingPageState::kPrivacyPolicyPath = QStringLiteral("/policies/privacy-policy-v20211201-capture.html");
const QString SettingPageState::kUserAgreementPath = QStringLiteral("/policies/user-agreement-v220211201-capture.html");

SettingPageState::SettingPageState(QWidget* context, std::shared_ptr<platform::UrlLauncher> urlLauncher)
    : QObject(context)
    , m_context(context)
    , m_urlLauncher(urlLauncher ? std::move(urlLauncher) : std::make_shared<platform::QtUrlLauncher>())
{
    // Avatar loads finish later, and forwarding their change makes the page repaint with the new
    // image.
    connect(&m_avatar, &AvatarLoader::changed, this, &SettingPageState::changed);
}

SettingPageState::~SettingPageState()
{
    // The listener captures this, so it is cancelled before the object goes away.
    if (m_ipAccessSubscription) {
        m_ipRestrictionApi->accessResultStream().cancel(*m_ipAccessSubscription);
    }
}

void SettingPageState::start()
{
    // The subscription doubles as a started flag: a second start neither reloads nor subscribes
    // twice.
    if (m_ipAccessSubscription) {
        return;
    }
    loadPlatformInfo();
    signAndLoadAvatar();
    m_ipAccessSubscription
        = m_ipRestrictionApi->accessResultStream().listen([this](const services::AccessIpResult& result) {
              // Only an allowed result reloads the avatar; any other result leaves the last image.
              if (result.allowed == true) {
                  signAndLoadAvatar();
              }
          });
}

std::optional<services::VandrelUser> SettingPageState::user() const
{
    return m_profileRepository->user();
}

QString SettingPageState::languageName() const
{
    const auto locale = services::Localization::instance().currentLocale();
    const QString name = services::AppConfig::localeName(locale);
    // A locale the config has no name for shows its BCP 47 tag instead, such as "de-AT".
    return name.isEmpty() ? locale.toLanguageTag() : name;
}

QString SettingPageState::versionText() const
{
    return m_packageVersion.value_or(QStringLiteral("-")) + QLatin1Char(' ') + m_appConfig->flavorShowingName();
}

bool SettingPageState::isHighLoadUploadEnable() const
{
    return m_profileRepository->isHighLoadUploadEnable();
}

bool SettingPageState::isSaveGalleryEnable() const
{
    return m_profileRepository->isSaveGalleryEnable();
}

bool SettingPageState::isNewVideoEditorEnable() const
{
    return m_profileRepository->isNewVideoEditorEnable();
}

bool SettingPageState::showsLegalRows() const
{
    return m_appConfig->appCountry() == services::AppCountry::China;
}

void SettingPageState::loadPlatformInfo()
{
    m_packageVersion = platform::PackageInfo::fromPlatform().version;
    emit changed();
}

void SettingPageState::signAndLoadAvatar()
{
    m_avatar.signAndLoadAvatar();
}

QCoro::Task<void> SettingPageState::languagePress()
{
    // Without a live context, or without a navigator above it, the press does nothing.
    auto* navigator = m_context ? engine::Navigator::of(m_context) : nullptr;
    if (navigator == nullptr) {
        co_return;
    }
    // The page and this state can be destroyed while the language page is open; the guard then
    // stops changed from being emitted.
    QPointer<SettingPageState> self(this);
    co_await navigator->push(new SettingSelectUiLanguagePage);
    if (self) {
        emit changed();
    }
}

QCoro::Task<void> SettingPageState::highLoadUploadingPress(bool value)
{
    QPointer<SettingPageState> self(this);
    // The service is fetched before suspending, and changed afterwards makes the page show the
    // saved value.
    auto profile = m_profileRepository.get();
    co_await profile->setHighLoadUploadEnable(value);
    if (self) {
        emit changed();
    }
}

QCoro::Task<void> SettingPageState::newVideoEditorPress(bool value)
{
    QPointer<SettingPageState> self(this);
    auto profile = m_profileRepository.get();
    co_await profile->setNewVideoEditorEnable(value);
    if (self) {
        emit changed();
    }
}

QCoro::Task<void> SettingPageState::troubleshootingPress()
{
    // The same scan the login pages offer.
    co_await showTroubleshootingDialog(m_context);
}

QUrl SettingPageState::legalUrl(const services::AppConfig& config, const QString& path)
{
    // The public API base for this build's config, followed by the document's path.
    return QUrl(services::getUrl(services::VandrelApi::public_, config) + path);
}

void SettingPageState::privacyPolicyClick()
{
    // A failed launch is not reported: the user can open the document from the web site.
    m_urlLauncher->launchUrl(legalUrl(*m_appConfig, kPrivacyPolicyPath));
}

void SettingPageState::privacyAgreementClick()
{
    // As with the privacy policy, a failed launch is not reported.
    m_urlLauncher->launchUrl(legalUrl(*m_appConfig, kUserAgreementPath));
}

void SettingPageState::logoutPress()
{
    LogoutSequence::run(translate(QStringLiteral("setting_page__logout_dialog_message")), false);
}

void SettingPageState::onBackKey()
{
    if (m_context) {
        // Pops this page's route only when a navigator is found above the context.
        if (auto* navigator = engine::Navigator::of(m_context)) {
            navigator->popRoute(m_context);
        }
    }
}

} // namespace vandrel::screens
