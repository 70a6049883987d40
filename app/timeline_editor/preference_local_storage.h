#pragma once

#include "app/timeline_editor/editor_local_storage.h"

#include <memory>

namespace vandrel::services {
class PreferencesFile;
}

namespace vandrel::timeline_editor {

// Integers kept as they are (not enciphered, no key prefix) in the preferences file the
// application's store uses, through the same in-memory object so neither loses the other's changes.
class PreferenceLocalStorage : public EditorLocalStorage {
public:
    // The application store's file when empty.
    explicit PreferenceLocalStorage(const QString& filePath = {});

    std::optional<int> getInt(const QString& key) override;
    void setInt(const QString& key, int value) override;

private:
    std::shared_ptr<services::PreferencesFile> m_file;
};

} // namespace vandrel::timeline_editor
