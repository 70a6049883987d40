#include "app/views/common/avatar_loader.h"

#include "app/services/api/restful_sign_api.h"
#include "app/services/api/sign_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/repository/profile_repository.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtDebug>

namespace vandrel::screens {

namespace {

QNetworkAccessManager* network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return manager;
}

} // namespace

AvatarLoader::AvatarLoader(QObject* parent)
    : QObject(parent)
{
}

void AvatarLoader::signAndLoadAvatar()
{
    // Fire and forget: the page shows the default picture meanwhile.
    [](QPointer<AvatarLoader> self) -> QCoro::Task<void> {
        try {
            if (self) {
                co_await self->load();
            }
        } catch (const std::exception& error) {
            qWarning() << "the avatar could not be loaded:" << error.what();
        }
    }(this);
}

QCoro::Task<void> AvatarLoader::load()
{
    const auto user = m_profileRepository->user();
    const auto token = m_authHandler->getIdToken();
    if (!m_authHandler->isSignedIn() || !user || !user->avatar || user->avatar->isEmpty() || !token) {
        co_return;
    }
    const auto generation = ++m_generation;
    QPointer<AvatarLoader> self(this);
    auto signApi = m_signApi.get();
    const QString avatar = *user->avatar;
    const auto signedUrl = co_await signApi->getSignUrl(*token, avatar);
    if (!self || generation != m_generation) {
        co_return;
    }
    // The profile's own address is fetched when signing gave none, and it is the user's text: only a
    // web address may reach the network stack, which would read a local file or resource as well.
    const QString address = signedUrl.value_or(avatar);
    if (!services::RestfulSignApi::isLoadableAddress(address)) {
        qWarning() << "the avatar address is not a web address; the default picture shows";
        m_imageUrl.reset();
        m_image = QPixmap();
        emit changed();
        co_return;
    }
    m_imageUrl = QUrl(address);
    emit changed();

    QNetworkRequest request(*m_imageUrl);
    request.setTransferTimeout(kTransferTimeoutMs);
    // The reply belongs to this coroutine, not to the loader: a page closed meanwhile leaves it
    // to finish (or time out) here.
    std::unique_ptr<QNetworkReply> reply(network()->get(request));
    co_await reply.get();
    if (!self || generation != m_generation) {
        co_return;
    }
    QPixmap image;
    if (reply->error() != QNetworkReply::NoError || !image.loadFromData(reply->readAll())) {
        // The picture that failed goes back to the default one.
        m_imageUrl.reset();
        m_image = QPixmap();
    } else {
        m_image = image;
    }
    emit changed();
}

} // namespace vandrel::screens
