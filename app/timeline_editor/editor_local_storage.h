#pragma once

#include <QString>

#include <optional>

namespace vandrel::timeline_editor {

// The editor's few stored values: plain integers in the application's preferences.
class EditorLocalStorage {
public:
    virtual ~EditorLocalStorage() = default;
    virtual std::optional<int> getInt(const QString& key) = 0;
    virtual void setInt(const QString& key, int value) = 0;
};

} // namespace vandrel::timeline_editor
