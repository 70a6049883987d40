#pragma once

#include <QString>

namespace vandrel::screens {

// A button shows its caption as written: "&" would otherwise mark a keyboard mnemonic and vanish.
inline QString buttonCaption(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace vandrel::screens
