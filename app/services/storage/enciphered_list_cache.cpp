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
    // A caller that keeps its unchanged texts hands in the very same strings again. A remembered
    // string holds its buffer, and a buffer that two strings share is never changed, so a shared
    // buffer, start and length mean the same text. (Strings over raw data own no buffer and are never
    // taken for the same.)
    const auto same = [this](std::size_t index, const QString& text) {
        return index < m_elements.size() && m_elements[index].text.constData() == text.constData()
            && m_elements[index].text.size() == text.size() && m_elements[index].text.isSharedWith(text);
    };
    // A change adds, removes or replaces one element and leaves the others in their order, so the
    // two lists are walked side by side, stepping over one removed element, without hashing either.
    std::vector<Element> next;
    next.reserve(static_cast<std::size_t>(texts.size()));
    std::vector<std::size_t> unknown;
    std::size_t remembered = 0;
    for (const auto& text : texts) {
        if (same(remembered, text)) {
            next.push_back(m_elements[remembered++]);
        } else if (same(remembered + 1, text)) {
            next.push_back(m_elements[remembered + 1]);
            remembered += 2;
        } else {
            unknown.push_back(next.size());
            next.push_back({ text, nullptr });
        }
    }

    // More than one element not found in order: the list was reordered or changed in several places,
    // and what was missed is looked up by buffer among all remembered elements.
    if (unknown.size() > 1) {
        QHash<const QChar*, std::size_t> byBuffer;
        byBuffer.reserve(static_cast<qsizetype>(m_elements.size()));
        for (std::size_t i = 0; i < m_elements.size(); ++i) {
            byBuffer.insert(m_elements[i].text.constData(), i);
        }
        std::erase_if(unknown, [&](std::size_t index) {
            const auto known = byBuffer.constFind(next[index].text.constData());
            if (known == byBuffer.constEnd() || !same(*known, next[index].text)) {
                return false;
            }
            next[index] = m_elements[*known];
            return true;
        });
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
