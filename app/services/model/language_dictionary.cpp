/*
 * Looks up names by a linear scan in stored order, so with a duplicate key or code the first one
 * wins. Both lookups return nothing rather than failing when nothing matches.
 */
#include "app/services/model/language_dictionary.h"

namespace vandrel::services {

const LanguageDictionary::Names* LanguageDictionary::find(const QString& key) const
{
    for (const auto& [candidate, names] : m_entries) {
        if (candidate == key) {
            // Points into m_entries, valid while the dictionary lives unchanged.
            return &names;
        }
    }
    return nullptr;
}

std::optional<QString> LanguageDictionary::nameOf(const Names& names, const QString& code)
{
    for (const auto& [candidate, name] : names) {
        if (candidate == code) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace vandrel::services
