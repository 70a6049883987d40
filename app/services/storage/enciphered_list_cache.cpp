#include "app/services/storage/enciphered_list_cache.h"

#include "app/services/storage/aes_cipher.h"

#include <QHash>

namespace vandrel::services {

void EncipheredListCache::remember(const QStringList& texts, const PreferencesFile::TextList& stored)
{
    m_elements.clear();
    m_elements.reserve(stored.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        m_elements.push_back({ texts.at(i), stored.at(static_cast<std::size_t>(i)) });
    }
}

PreferencesFile::TextList EncipheredListCache::encipher(const QStringList& texts, const AesCipher& cipher)
{
    // A caller that keeps its unchanged texts hands in the very same strings again; those are found
    // by their buffer without reading them. A remembered string holds its buffer, and a buffer that
    // two strings share is never changed, so a shared buffer, start and length mean the same text.
    // (Strings over raw data own no buffer and are never taken for the same.)
    QHash<const QChar*, qsizetype> byBuffer;
    byBuffer.reserve(static_cast<qsizetype>(m_elements.size()));
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_elements.size()); ++i) {
        byBuffer.insert(m_elements[i].text.constData(), i);
    }
    std::vector<Element> next;
    next.reserve(static_cast<std::size_t>(texts.size()));
    std::vector<std::size_t> unknown;
    for (const auto& text : texts) {
        const auto known = byBuffer.constFind(text.constData());
        if (known != byBuffer.constEnd() && m_elements[*known].text.isSharedWith(text)
            && m_elements[*known].text.size() == text.size()) {
            next.push_back(m_elements[*known]);
        } else {
            unknown.push_back(next.size());
            next.push_back({ text, nullptr });
        }
    }

    // Equal texts in other strings (the first write after a read) are looked up by content; reading
    // every remembered text costs more than enciphering a few, so that waits until many are unknown.
    QHash<QString, qsizetype> byContent;
    if (unknown.size() > m_elements.size() / 8) {
        byContent.reserve(static_cast<qsizetype>(m_elements.size()));
        for (qsizetype i = 0; i < static_cast<qsizetype>(m_elements.size()); ++i) {
            byContent.insert(m_elements[i].text, i);
        }
    }
    for (const auto index : unknown) {
        auto& element = next[index];
        const auto known = byContent.constFind(element.text);
        element.stored = known != byContent.constEnd()
            ? m_elements[*known].stored
            : std::make_shared<const std::string>(cipher.encrypt(element.text).toStdString());
    }

    PreferencesFile::TextList list;
    list.reserve(next.size());
    for (const auto& element : next) {
        list.push_back(element.stored);
    }
    m_elements = std::move(next);
    return list;
}

} // namespace vandrel::services
