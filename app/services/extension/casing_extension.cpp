/*
 * Capitalises text word by word: toTitleCase squeezes runs of spaces and hands each
 * space-separated word to toCapitalized, which upper-cases the first character and lower-cases the
 * rest.
 */
#include "app/services/extension/casing_extension.h"

#include <QRegularExpression>
#include <QStringList>

namespace vandrel::services {

QString CasingExtension::toTitleCase(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral(" +"));
    QString collapsed = text;
    collapsed.replace(blanks, QStringLiteral(" "));
    // Leading or trailing spaces leave an empty first or last word, so " ab" gives " Ab"; only
    // spaces are squeezed, not tabs or newlines.
    QStringList words = collapsed.split(QLatin1Char(' '));
    for (auto& word : words) {
        word = toCapitalized(word);
    }
    return words.join(QLatin1Char(' '));
}

QString CasingExtension::toCapitalized(const QString& text)
{
    if (text.isEmpty()) {
        return text;
    }
    // The first character may be a surrogate pair; keep it whole.
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(firstLength).toUpper() + text.mid(firstLength).toLower();
}

} // namespace vandrel::services
