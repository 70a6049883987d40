#pragma once

#include "app/services/storage/local_storage.h"
#include "platform/cloud/auth_persistence.h"

#include <memory>

namespace vandrel::services {

// Keeps the identity client's signed-in user (with its refresh token) in the encrypted local store,
// under a key of its own.
class LocalStorageAuthPersistence : public platform::cloud::AuthPersistence {
public:
    LocalStorageAuthPersistence(std::shared_ptr<LocalStorage> store, QString key)
        : m_store(std::move(store))
        , m_key(std::move(key))
    {
    }

    QCoro::Task<std::optional<QString>> load() override { co_return co_await m_store->getString(m_key); }
    QCoro::Task<bool> save(QString value) override { co_return co_await m_store->setString(m_key, value); }
    QCoro::Task<bool> clear() override { co_return co_await m_store->remove(m_key); }

private:
    std::shared_ptr<LocalStorage> m_store;
    QString m_key;
};

} // namespace vandrel::services
