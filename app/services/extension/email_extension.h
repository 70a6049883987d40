#pragma once

#include <QString>

namespace vandrel::services {

class EmailExtension {
public:
    // The whole text must be one address; a trailing newline makes it invalid.
    static bool isValidEmail(const QString& text);
    // A display name guessed from an address ("john.smith+x@..." gives "John Smith"); empty when
    // nothing can be guessed.
    static QString guessEmailName(const QString& email);
};

} // namespace vandrel::services
