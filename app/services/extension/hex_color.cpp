/*
 * Parses a hexadecimal colour text, with or without one leading "#", into a 32-bit 0xAARRGGBB
 * value, adding full alpha when the text has six digits.
 */
#include "app/services/extension/hex_color.h"

namespace vandrel::services {

std::uint32_t HexColor::fromHex(const QString& text)
{
    // Opacity is judged on the whole text, "#" included: "#ff0000" (7 characters) and "ff0000" (6)
    // both gain alpha ff, giving 0xffff0000.
    const bool opaque = text.size() == 6 || text.size() == 7;
    const QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 8) {
        throw HexFormatError("not a hexadecimal colour: " + text.toStdString());
    }
    std::uint32_t value = 0;
    for (const QChar c : digits) {
        const int digit = c.isDigit()                          ? c.digitValue()
            : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
            : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                               : -1;
        // Non-ASCII characters are refused even when Qt reads them as digits.
        if (digit < 0 || c.unicode() > 0x7f) {
            throw HexFormatError("not a hexadecimal colour: " + text.toStdString());
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return opaque ? (0xff000000u | value) : value;
}

} // namespace vandrel::services
