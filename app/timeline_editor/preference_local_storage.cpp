/*
 * Reads and writes integers in the shared preferences file, and uses the secure store's default
 * file path when no path is given.
 */
#include "app/timeline_editor/preference_local_storage.h"

#include "app/services/storage/preferences_file.h"
#include "app/services/storage/secure_local_storage.h"

namespace vandrel::timeline_editor {

PreferenceLocalStorage::PreferenceLocalStorage(const QString& filePath)
    : m_file(services::PreferencesFile::shared(
        filePath.isEmpty() ? services::SecureLocalStorage::defaultFilePath() : filePath))
{
}

std::optional<int> PreferenceLocalStorage::getInt(const QString& key)
{
    const auto value = m_file->value(key);
    // A missing key and a stored value that is not an integer both read as absent, so callers
    // apply their own default.
    if (!value || !value->is_number_integer()) {
        return std::nullopt;
    }
    return value->get<int>();
}

void PreferenceLocalStorage::setInt(const QString& key, int value)
{
    m_file->setValue(key, value);
}

} // namespace vandrel::timeline_editor
