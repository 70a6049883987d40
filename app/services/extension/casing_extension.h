#pragma once

#include <QString>

namespace vandrel::services {

class CasingExtension {
public:
    // Runs of blanks become one blank; every blank-separated word is capitalised.
    static QString toTitleCase(const QString& text);
    // First character upper case, the rest lower case.
    static QString toCapitalized(const QString& text);
};

} // namespace vandrel::services
