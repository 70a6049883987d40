/*
 * Holds the signed-in user's profile and three switches for one sign-in. initialize needs a
 * signed-in user, reads the switches from local storage, then fetches the profile with the id
 * token, and it succeeds only when a profile comes back. The setters update memory and then
 * storage. dispose clears memory and removes the stored switches, and its generation counter stops
 * an initialise that is waiting.
 */
#include "app/services/repository/temporary_profile_repository.h"

#include "app/services/api/profile_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/storage/local_storage.h"

namespace vandrel::services {

namespace {

const QString kHighLoadUploadKey = QStringLiteral("ProfileRepository_IsHighLoadUploadEnable");
const QString kSaveGalleryKey = QStringLiteral("ProfileRepository_IsSaveGalleryEnable");
const QString kNewVideoEditorKey = QStringLiteral("ProfileRepository_IsNewVideoEditorEnable");

} // namespace

TemporaryProfileRepository::TemporaryProfileRepository(std::shared_ptr<LocalStorage> storage,
    std::shared_ptr<AuthHandler> authHandler, std::shared_ptr<ProfileApi> profileApi)
    : m_storage(std::move(storage))
    , m_authHandler(std::move(authHandler))
    , m_profileApi(std::move(profileApi))
{
}

QCoro::Task<bool> TemporaryProfileRepository::initialize()
{
    if (m_initialized) {
        co_return true;
    }
    // A signed-out state answers false before any storage read.
    if (!m_authHandler->isSignedIn()) {
        co_return false;
    }
    const auto generation = m_generation;
    const auto highLoad = co_await m_storage->getBool(kHighLoadUploadKey);
    const auto saveGallery = co_await m_storage->getBool(kSaveGalleryKey);
    const auto newEditor = co_await m_storage->getBool(kNewVideoEditorKey);
    if (generation != m_generation) {
        co_return false;
    }
    // Defaults when nothing is stored: high-load upload off, gallery saving on, and the new editor
    // on.
    m_isHighLoadUploadEnable = highLoad.value_or(false);
    m_isSaveGalleryEnable = saveGallery.value_or(true);
    m_isNewVideoEditorEnable = newEditor.value_or(true);

    auto user = co_await m_profileApi->getProfile(m_authHandler->getIdToken().value_or(QString()));
    // Checked again because a dispose can arrive during the profile call as well as during the
    // storage reads.
    if (generation != m_generation) {
        co_return false;
    }
    m_user = std::move(user);
    // The switches stay set even when no profile came back; only m_initialized reports that
    // failure.
    m_initialized = m_user.has_value();
    co_return m_initialized;
}

QCoro::Task<bool> TemporaryProfileRepository::setHighLoadUploadEnable(bool enable)
{
    // Set before storing, so memory keeps the new value even when the store answers false; no
    // initialised check is made.
    m_isHighLoadUploadEnable = enable;
    co_return co_await m_storage->setBool(kHighLoadUploadKey, enable);
}

QCoro::Task<bool> TemporaryProfileRepository::setNewVideoEditorEnable(bool enable)
{
    m_isNewVideoEditorEnable = enable;
    co_return co_await m_storage->setBool(kNewVideoEditorKey, enable);
}

QCoro::Task<void> TemporaryProfileRepository::dispose()
{
    // Raised first, so a pending initialise discards what it fetched.
    ++m_generation;
    m_initialized = false;
    m_user.reset();
    m_isHighLoadUploadEnable = false;
    // Held here: the store completes each removal off the event loop, and this repository may go first.
    const auto storage = m_storage;
    co_await storage->remove(kHighLoadUploadKey);
    co_await storage->remove(kSaveGalleryKey);
    co_await storage->remove(kNewVideoEditorKey);
}

} // namespace vandrel::services
