#pragma once

#include "app/services/localization/app_locale.h"

namespace vandrel::recorder {

// How the application sets the recorder's locale; the next lookup uses the new table.
class RecorderLocalized {
public:
    static void setLocale(const services::AppLocale& locale);
};

} // namespace vandrel::recorder
