#pragma once

#include "app/views/common/lazy_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPixmap>
#include <QUrl>

#include <memory>
#include <optional>

namespace vandrel::services {
class AuthHandler;
class ProfileRepository;
class SignApi;
} // namespace vandrel::services

namespace vandrel::screens {

// The signed-in user's avatar: the default picture until the user's avatar address has been
// signed and its image loaded, and again whenever loading fails.
class AvatarLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kTransferTimeoutMs = 30000;

    explicit AvatarLoader(QObject* parent = nullptr);

    // Starts loading when a user with an avatar address is signed in; returns at once.
    void signAndLoadAvatar();

    // The address the picture comes from (signed, or the user's own when signing gave none); none
    // while the default picture shows.
    const std::optional<QUrl>& imageUrl() const { return m_imageUrl; }
    // Null while the default picture shows.
    const QPixmap& image() const { return m_image; }

signals:
    void changed();

private:
    QCoro::Task<void> load();

    LazyService<services::AuthHandler> m_authHandler;
    LazyService<services::ProfileRepository> m_profileRepository;
    LazyService<services::SignApi> m_signApi;
    std::optional<QUrl> m_imageUrl;
    QPixmap m_image;
    // A later load wins over one still under way.
    quint64 m_generation = 0;
};

} // namespace vandrel::screens
