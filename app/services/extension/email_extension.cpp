/*
 * Checks whether a text is one email address and guesses a display name from the part before the
 * @.
 */
#include "app/services/extension/email_extension.h"

#include "app/services/extension/casing_extension.h"

#include <QRegularExpression>

namespace vandrel::services {

bool EmailExtension::isValidEmail(const QString& text)
{
    // \A and \z rather than ^ and $: PCRE's $ also matches before a final newline.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(\A(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))\z)re"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

QString EmailExtension::guessEmailName(const QString& email)
{
    QString name = email;
    name.remove(QStringLiteral("@dev@"));
    name = name.section(QLatin1Char('@'), 0, 0);
    name = name.section(QLatin1Char('+'), 0, 0);
    name.replace(QLatin1Char('.'), QLatin1Char(' '));
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Separators in a row, as in "a._b", become a run of spaces, which title case squeezes to one.
    return CasingExtension::toTitleCase(name);
}

} // namespace vandrel::services
