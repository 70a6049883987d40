/*
 * Declares a ProfileRepository that keeps the signed-in user and three feature flags in fields,
 * reached through shared local storage, auth handler and profile API objects. The getters return
 * these fields directly without awaiting anything, while initialize, dispose and the two setters
 * are coroutines that report through their results.
 */
#pragma once

#include "app/services/repository/profile_repository.h"

#include <memory>

namespace vandrel::services {

class AuthHandler;
class LocalStorage;
class ProfileApi;

class TemporaryProfileRepository : public ProfileRepository {
public:
    TemporaryProfileRepository(std::shared_ptr<LocalStorage> storage, std::shared_ptr<AuthHandler> authHandler,
        std::shared_ptr<ProfileApi> profileApi);

    QCoro::Task<bool> initialize() override;
    QCoro::Task<void> dispose() override;
    bool isInitialized() const override { return m_initialized; }

    // Stays empty until something assigns it; callers must handle the empty optional.
    std::optional<VandrelUser> user() const override { return m_user; }
    bool isHighLoadUploadEnable() const override { return m_isHighLoadUploadEnable; }
    bool isSaveGalleryEnable() const override { return m_isSaveGalleryEnable; }
    bool isNewVideoEditorEnable() const override { return m_isNewVideoEditorEnable; }
    QCoro::Task<bool> setHighLoadUploadEnable(bool enable) override;
    QCoro::Task<bool> setNewVideoEditorEnable(bool enable) override;

private:
    std::shared_ptr<LocalStorage> m_storage;
    std::shared_ptr<AuthHandler> m_authHandler;
    std::shared_ptr<ProfileApi> m_profileApi;
    bool m_initialized = false;
    std::optional<VandrelUser> m_user;
    // The flags start at these defaults: high-load upload off, save gallery and new video editor
    // on.
    bool m_isHighLoadUploadEnable = false;
    bool m_isSaveGalleryEnable = true;
    bool m_isNewVideoEditorEnable = true;
    // Raised by every dispose: an initialise that was waiting meanwhile belongs to the session
    // that ended and must not fill the repository.
    quint64 m_generation = 0;
};

} // namespace vandrel::services
