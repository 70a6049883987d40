#pragma once

#include "app/services/localization/app_locale.h"

namespace vandrel::screens {

// The recorder and the trim editor carry string tables of their own in the program; the splash page
// and the UI-language page hand them the UI locale through this one call.
void applySubsystemLocales(const services::AppLocale& locale);

} // namespace vandrel::screens
