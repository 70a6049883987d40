/*
 * Converts an AppLocale to and from a language tag.
 */
#include "app/services/localization/app_locale.h"

#include <QRegularExpression>

namespace vandrel::services {

QString AppLocale::toLanguageTag() const
{
    return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('-') + countryCode;
}

std::optional<AppLocale> AppLocale::fromLanguageTag(const QString& tag)
{
    // Lower-case language of two or three letters, then optionally "-" or "_" and an upper-case
    // country: "zh_CN" and "zh-CN" both give zh/CN, "zh-cn" gives none, and "en" has an empty
    // country.
    static const QRegularExpression pattern(QStringLiteral("^([a-z]{2,3})(?:[-_]([A-Z]{2}))?$"));
    const auto match = pattern.match(tag);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return AppLocale { match.captured(1), match.captured(2) };
}

} // namespace vandrel::services
