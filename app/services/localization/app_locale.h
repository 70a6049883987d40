#pragma once

#include <QString>

#include <optional>

namespace vandrel::services {

// A UI locale as language plus optional country ("en", "zh-CN"). QLocale cannot express a bare
// language, so the application keeps its own value.
struct AppLocale {
    QString languageCode;
    QString countryCode;

    // The "-" form used by translation file names and the saved choice.
    QString toLanguageTag() const;
    static std::optional<AppLocale> fromLanguageTag(const QString& tag);

    friend bool operator==(const AppLocale&, const AppLocale&) = default;
};

} // namespace vandrel::services
