#pragma once

#include "app/services/storage/preferences_file.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace vandrel::services {

class AesCipher;

// A list of texts as last read from or written to the store, with each element's stored
// (enciphered) form, so that writing the list again enciphers only the elements that changed. The
// cipher gives equal texts equal stored values, which makes the reuse exact.
class EncipheredListCache {
public:
    // What was read: texts[i] is stored as stored[i].
    void remember(const QStringList& texts, const PreferencesFile::TextList& stored);
    // The stored form of the list, sharing the stored texts of the elements it already knew; it
    // becomes the remembered list.
    PreferencesFile::TextList encipher(const QStringList& texts, const AesCipher& cipher);

private:
    struct Element {
        QString text;
        std::shared_ptr<const std::string> stored;
    };

    std::vector<Element> m_elements;
};

} // namespace vandrel::services
