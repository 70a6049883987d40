#pragma once

#include "app/services/localization/app_locale.h"

#include <QString>

namespace vandrel::trim_editor {

// The trim editor's own texts in the application's eight UI languages, independent of the
// translation files: the editor ships with its words. The current locale is process-wide and
// outlives every editor page.
class Localized {
public:
    static void setLocale(const services::AppLocale& locale);
    static services::AppLocale locale();

    // The text in the current language; the key itself when the language or the key is unknown.
    static QString string(const QString& key);
};

} // namespace vandrel::trim_editor
