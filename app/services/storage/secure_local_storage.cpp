/*
 * Implements the enciphered local store on top of one PreferencesFile. Each public key is given a
 * fixed prefix by storedKey, texts and list elements pass through the AES cipher, and booleans are
 * stored as they are. The preferences file is fetched on first use and then kept, so every call
 * works on the same in-memory copy. Lists also go through a per-key EncipheredListCache that is
 * filled on each read and consulted on each write, so unchanged elements keep their existing
 * ciphertext. Ciphertext that cannot be deciphered is removed from the file when it is met instead
 * of being returned.
 */
#include "app/services/storage/secure_local_storage.h"

#include "app/services/config/app_config.h"
#include "app/services/storage/local_storage_error.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace vandrel::services {

namespace {

Q_LOGGING_CATEGORY(lcSecureStorage, "vandrel.storage")

[[noreturn]] void wrongKind(const QString& key, const char* expected)
{
    // Never returns. The message names the prefixed key and the expected kind, never the stored
    // value.
    throw LocalStorageError("the stored value of " + key.toStdString() + " is not " + expected);
}

} // namespace

SecureLocalStorage::SecureLocalStorage(AesCipher cipher, QString filePath)
    : m_cipher(std::move(cipher))
    , m_filePath(std::move(filePath))
{
}

std::shared_ptr<SecureLocalStorage> SecureLocalStorage::create(const AppConfig& config)
{
    // The cipher's key material comes from the configuration and the path is always
    // defaultFilePath, so every store built here reaches the same PreferencesFile through
    // PreferencesFile::shared.
    return std::make_shared<SecureLocalStorage>(
        AesCipher::fromConfiguration(config.configuration()), defaultFilePath());
}

QString SecureLocalStorage::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("local_storage.json"));
}

PreferencesFile& SecureLocalStorage::preferences()
{
    // Constructing the store touches no disk. The first call opens the file, and later calls reuse
    // the same object, which this pointer also keeps alive.
    if (!m_preferences) {
        m_preferences = PreferencesFile::shared(m_filePath);
    }
    return *m_preferences;
}

QString SecureLocalStorage::storedKey(const QString& key)
{
    // Example: key "token" becomes "SecureLocalStorage_token". Every method goes through this, so
    // the file, the list cache and remove all see only prefixed names.
    return QLatin1String(kKeyPrefix) + key;
}

QCoro::Task<std::optional<QString>> SecureLocalStorage::getString(QString key)
{
    auto& store = preferences();
    const auto name = storedKey(key);
    const auto stored = store.value(name);
    if (!stored) {
        co_return std::nullopt;
    }
    // A member of another kind is an error, not an absent value: it throws LocalStorageError
    // instead of returning nullopt.
    if (!stored->is_string()) {
        wrongKind(name, "a text");
    }
    auto text = m_cipher.decrypt(QString::fromStdString(stored->get<std::string>()));
    if (!text) {
        // A damaged value would otherwise fail every start; only its key is reported, never its content.
        qCWarning(lcSecureStorage) << "the stored value of" << name << "cannot be deciphered and was removed";
        // The result of the write is not checked, because the member is already gone from memory
        // either way.
        co_await store.remove(name);
        co_return std::nullopt;
    }
    co_return text;
}

QCoro::Task<bool> SecureLocalStorage::setString(QString key, QString value)
{
    const auto enciphered = m_cipher.encrypt(value);
    // The stored member is a JSON string holding the cipher's text.
    co_return co_await preferences().setValue(storedKey(key), enciphered.toStdString());
}

QCoro::Task<std::optional<bool>> SecureLocalStorage::getBool(QString key)
{
    const auto name = storedKey(key);
    const auto stored = preferences().value(name);
    if (!stored) {
        co_return std::nullopt;
    }
    // Booleans are not enciphered, so the member is returned directly after its kind is checked.
    if (!stored->is_boolean()) {
        wrongKind(name, "a boolean");
    }
    co_return stored->get<bool>();
}

QCoro::Task<bool> SecureLocalStorage::setBool(QString key, bool value)
{
    co_return co_await preferences().setValue(storedKey(key), value);
}

QCoro::Task<std::optional<QStringList>> SecureLocalStorage::getStringList(QString key)
{
    auto& store = preferences();
    const auto name = storedKey(key);
    // Null both when the key is absent and when the member is an array holding anything but texts,
    // so the branch below has to tell these two cases apart.
    auto stored = store.textList(name);
    // Elements that are not texts cannot be deciphered.
    int dropped = 0;
    if (!stored) {
        const auto value = store.value(name);
        if (!value) {
            co_return std::nullopt;
        }
        if (!value->is_array()) {
            wrongKind(name, "a list of texts");
        }
        PreferencesFile::TextList texts;
        // Only text elements are kept. Each other element counts as dropped, so the file is
        // rewritten below without it.
        for (const auto& element : *value) {
            if (element.is_string()) {
                texts.push_back(std::make_shared<const std::string>(element.get<std::string>()));
            } else {
                ++dropped;
            }
        }
        stored = std::make_shared<const PreferencesFile::TextList>(std::move(texts));
    }
    QStringList list;
    list.reserve(static_cast<qsizetype>(stored->size()));
    PreferencesFile::TextList enciphered;
    enciphered.reserve(stored->size());
    // An element that fails to decipher is left out of both lists, so the plaintexts and the kept
    // ciphertexts stay aligned. Example: with three stored elements where the second fails, the
    // result holds two texts, the cache gets elements one and three, and dropped is 1.
    for (const auto& element : *stored) {
        auto text = m_cipher.decrypt(QByteArrayView(*element));
        if (!text) {
            ++dropped;
            continue;
        }
        list.append(std::move(*text));
        enciphered.push_back(element);
    }
    // What was read need not be enciphered again when the list is next written.
    m_lists[name].remember(list, enciphered);
    // A clean read never writes. Only a read that dropped something rewrites the list.
    if (dropped > 0) {
        // One damaged element must not cost the others.
        qCWarning(lcSecureStorage) << dropped << "element(s) of" << name << "cannot be deciphered and were removed";
        // The kept elements are the same shared strings that were read, so their ciphertext is
        // written back unchanged.
        co_await store.setTextList(name, std::move(enciphered));
    }
    co_return list;
}

QCoro::Task<bool> SecureLocalStorage::setStringList(QString key, QStringList value)
{
    // For a key never read or written, m_lists[name] makes an empty cache, and every element is
    // then enciphered.
    auto& store = preferences();
    const auto name = storedKey(key);
    // Only the elements that changed since the list was last read or written are enciphered.
    auto list = m_lists[name].encipher(value, m_cipher);
    co_return co_await store.setTextList(name, std::move(list));
}

QCoro::Task<bool> SecureLocalStorage::remove(QString key)
{
    const auto name = storedKey(key);
    // The cache entry goes first, so a later write of this key enciphers every element again
    // instead of reusing ciphertext from the removed list.
    m_lists.remove(name);
    co_return co_await preferences().remove(name);
}

} // namespace vandrel::services
