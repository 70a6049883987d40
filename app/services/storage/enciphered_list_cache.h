#pragma once

#include "app/services/model/json_fields.h"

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
    void remember(const QStringList& texts, const std::vector<std::string>& stored);
    // The stored form of the list as a JSON array of texts; it becomes the remembered list.
    Json encipher(const QStringList& texts, const AesCipher& cipher);

private:
    struct Element {
        QString text;
        std::shared_ptr<const std::string> stored;
    };

    std::vector<Element> m_elements;
};

} // namespace vandrel::services
