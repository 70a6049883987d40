#pragma once

#include "app/services/localization/app_locale.h"

namespace vandrel::recorder {

// The recorder's own locale, independent of the application's translations: English until the
// application hands over its UI locale.
class RecorderLocale {
public:
    static services::AppLocale current();
    static void set(const services::AppLocale& locale);
};

} // namespace vandrel::recorder
