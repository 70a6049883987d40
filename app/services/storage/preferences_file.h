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
    // A list of texts whose elements are shared instead of copied: a long list that is rewritten
    // whole after each change then costs the event loop a pointer per element, not its bytes.
    using TextList = std::vector<std::shared_ptr<const std::string>>;

    explicit PreferencesFile(QString filePath);
    // Waits for the last change to reach the file.
    ~PreferencesFile();

    // The one object of the process for that file. Each object holds the whole file in memory and
    // rewrites it whole, so two objects over one file would undo each other's changes.
    static std::shared_ptr<PreferencesFile> shared(const QString& filePath);

    const QString& filePath() const { return m_filePath; }

    // Null when the key is absent. The value is never changed in place, so it may be kept.
    std::shared_ptr<const Json> value(const QString& key) const;
    // The same list without copying its texts; null when the key is absent or holds anything but
    // a list of texts. Neither the list nor its texts are ever changed in place.
    std::shared_ptr<const TextList> textList(const QString& key) const;
    // The change is kept in memory even when the file cannot be written. The result comes once the
    // file holds this change (true) or could not be written (false).
    QCoro::Task<bool> setValue(const QString& key, Json value);
    // Stored exactly as setValue stores the JSON array of these texts.
    QCoro::Task<bool> setTextList(const QString& key, TextList texts);
    QCoro::Task<bool> remove(const QString& key);

private:
    // One member: a list of texts is kept as one, anything else as JSON.
    struct Value {
        std::shared_ptr<const Json> json;
        std::shared_ptr<const TextList> texts;
    };
    using Values = std::vector<std::pair<std::string, Value>>;

    const Value* find(const QString& key) const;
    QCoro::Task<bool> set(const QString& key, Value value);
    QCoro::Task<bool> write();

    QString m_filePath;
    // In file order. Shared with the writer, which renders a snapshot of the list on its own thread.
    Values m_values;
    std::unique_ptr<AtomicFileWriter> m_writer;
};

} // namespace vandrel::services
