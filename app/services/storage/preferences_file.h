#pragma once

#include "app/services/model/json_fields.h"

#include <QString>

#include <memory>
#include <optional>

namespace vandrel::services {

// A typed key-value file: one JSON object whose members keep their JSON kind (text, boolean,
// integer, list of texts). Every change rewrites the whole file atomically (temporary file, then
// rename) with owner-only permissions. The file is read once, when the object is made.
class PreferencesFile {
public:
    explicit PreferencesFile(QString filePath);

    // The one object of the process for that file. Each object holds the whole file in memory and
    // rewrites it whole, so two objects over one file would undo each other's changes.
    static std::shared_ptr<PreferencesFile> shared(const QString& filePath);

    const QString& filePath() const { return m_filePath; }

    // Null when the key is absent.
    std::optional<Json> value(const QString& key) const;
    // The change is kept in memory even when the file cannot be written; the result says whether it was.
    bool setValue(const QString& key, Json value);
    bool remove(const QString& key);

private:
    bool write() const;

    QString m_filePath;
    Json m_values = Json::object();
};

} // namespace vandrel::services
