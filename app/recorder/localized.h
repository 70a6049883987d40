#pragma once

#include "app/services/localization/app_locale.h"

#include <QString>

namespace vandrel::recorder {

// The recorder's texts, from the built-in table of its locale. A locale without a table, or a
// key that its table lacks, gives the key itself.
class Localized {
public:
    static QString string(const QString& key);
    static void setLocale(const services::AppLocale& locale);
};

} // namespace vandrel::recorder
