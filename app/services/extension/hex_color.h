#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace vandrel::services {

class HexFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Colours written as "#rrggbb" or "#aarrggbb". The value is 0xAARRGGBB, so the services need no
// GUI type; the screens turn it into a colour.
class HexColor {
public:
    // Throws HexFormatError for a text that is not hexadecimal after one leading "#".
    static std::uint32_t fromHex(const QString& text);
};

} // namespace vandrel::services
