#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vandrel::services {

// Names of the workflow languages per UI language, in the order of the service's document: the
// first matching UI-language key wins, so the order is part of the value.
class LanguageDictionary {
public:
    // Language code to display name, in document order.
    using Names = std::vector<std::pair<QString, QString>>;
    using Entry = std::pair<QString, Names>;

    LanguageDictionary() = default;
    explicit LanguageDictionary(std::vector<Entry> entries)
        : m_entries(std::move(entries))
    {
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    // The names of the UI-language key given exactly, if present.
    const Names* find(const QString& key) const;
    // The name of a language code in one set of names, if present.
    static std::optional<QString> nameOf(const Names& names, const QString& code);

private:
    std::vector<Entry> m_entries;
};

} // namespace vandrel::services
