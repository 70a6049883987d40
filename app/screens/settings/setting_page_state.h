#pragma once

#include "app/services/model/access_ip_result.h"
#include "app/services/model/vandrel_user.h"
#include "app/services/utility/broadcast_stream.h"
#include "app/views/common/avatar_loader.h"
#include "app/views/common/lazy_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace vandrel::platform {
class UrlLauncher;
}

namespace vandrel::services {
class AppConfig;
class IpRestrictionApi;
class ProfileRepository;
} // namespace vandrel::services

namespace vandrel::screens {

// Settings' logic: the signed-in user, the version, the three device switches, the UI language,
// the legal documents, troubleshooting and logout.
//
// Made by the page with the page as its context and as its parent.
class SettingPageState : public QObject {
    Q_OBJECT
public:
    static const QString kPrivacyPolicyPath;
    static const QString kUserAgreementPath;

    // The launcher opens the legal documents outside the application (the desktop's by default).
    explicit SettingPageState(QWidget* context, std::shared_ptr<platform::UrlLauncher> urlLauncher = {});
    ~SettingPageState() override;

    void start();

    std::optional<services::VandrelUser> user() const;
    AvatarLoader& avatar() { return m_avatar; }
    // The current UI locale's display name.
    QString languageName() const;
    // The package version ("-" until known), a blank and the flavour's showing name.
    QString versionText() const;
    bool isHighLoadUploadEnable() const;
    bool isSaveGalleryEnable() const;
    bool isNewVideoEditorEnable() const;
    // The two legal rows exist in the China region only.
    bool showsLegalRows() const;

    void loadPlatformInfo();
    void signAndLoadAvatar();
    QCoro::Task<void> languagePress();
    QCoro::Task<void> highLoadUploadingPress(bool value);
    QCoro::Task<void> newVideoEditorPress(bool value);
    QCoro::Task<void> troubleshootingPress();
    void privacyPolicyClick();
    void privacyAgreementClick();
    void logoutPress();
    void onBackKey();

    // The legal documents on the maker's public host of this build.
    static QUrl legalUrl(const services::AppConfig& config, const QString& path);

signals:
    void changed();

private:
    QPointer<QWidget> m_context;
    std::shared_ptr<platform::UrlLauncher> m_urlLauncher;
    mutable LazyService<services::AppConfig> m_appConfig;
    mutable LazyService<services::ProfileRepository> m_profileRepository;
    LazyService<services::IpRestrictionApi> m_ipRestrictionApi;
    AvatarLoader m_avatar;
    std::optional<QString> m_packageVersion;
    std::optional<services::BroadcastStream<services::AccessIpResult>::SubscriptionId> m_ipAccessSubscription;
};

} // namespace vandrel::screens
