#pragma once

#include "app/services/model/json_fields.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vandrel::services {

class AtomicFileWriter;

// A typed key-value file: one JSON object whose members keep their JSON kind (text, boolean,
// integer, list of texts). The file is read once, when the object is made (removing the temporary
// copies that a write interrupted by a kill left beside it); every change takes
// effect in memory at once and then replaces the whole file atomically with owner-only permissions,
// written off the event loop in the order of the changes.
class PreferencesFile {
public:
    explicit PreferencesFile(QString filePath);
    // Waits for the last change to reach the file.
    ~PreferencesFile();

    // The one object of the process for that file. Each object holds the whole file in memory and
    // rewrites it whole, so two objects over one file would undo each other's changes.
    static std::shared_ptr<PreferencesFile> shared(const QString& filePath);

    const QString& filePath() const { return m_filePath; }

    // Null when the key is absent. The value is never changed in place, so it may be kept.
    std::shared_ptr<const Json> value(const QString& key) const;
    // The change is kept in memory even when the file cannot be written. The result comes once the
    // file holds this change (true) or could not be written (false).
    QCoro::Task<bool> setValue(const QString& key, Json value);
    QCoro::Task<bool> remove(const QString& key);

private:
    using Values = std::vector<std::pair<std::string, std::shared_ptr<const Json>>>;

    QCoro::Task<bool> write();

    QString m_filePath;
    // In file order. Shared with the writer, which renders a snapshot of the list on its own thread.
    Values m_values;
    std::unique_ptr<AtomicFileWriter> m_writer;
};

} // namespace vandrel::services
