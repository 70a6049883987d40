#pragma once

#include "app/services/storage/aes_cipher.h"
#include "app/services/storage/enciphered_list_cache.h"
#include "app/services/storage/local_storage.h"
#include "app/services/storage/preferences_file.h"

#include <QHash>

#include <memory>

namespace vandrel::services {

class AppConfig;

// The local store: every key carries the prefix "SecureLocalStorage_"; texts and the elements of
// text lists are kept enciphered (AES-256-CBC, base64), booleans plain. A stored text that cannot
// be deciphered is treated as absent, removed and reported by key only; a list loses just the
// elements that cannot be deciphered. Reading a key of another kind throws LocalStorageError.
class SecureLocalStorage : public LocalStorage {
public:
    static constexpr auto kKeyPrefix = "SecureLocalStorage_";

    SecureLocalStorage(AesCipher cipher, QString filePath);

    // Key and vector from the flavour configuration; the file in the application's data folder.
    static std::shared_ptr<SecureLocalStorage> create(const AppConfig& config);
    static QString defaultFilePath();

    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<bool> setString(QString key, QString value) override;
    QCoro::Task<std::optional<bool>> getBool(QString key) override;
    QCoro::Task<bool> setBool(QString key, bool value) override;
    QCoro::Task<std::optional<QStringList>> getStringList(QString key) override;
    QCoro::Task<bool> setStringList(QString key, QStringList value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    PreferencesFile& preferences();
    static QString storedKey(const QString& key);

    AesCipher m_cipher;
    QString m_filePath;
    // Read from disk on first use, then kept for the life of the store.
    std::shared_ptr<PreferencesFile> m_preferences;
    // Per stored key, the list as last read or written.
    QHash<QString, EncipheredListCache> m_lists;
};

} // namespace vandrel::services
