/*
 * Hands the locale straight to Localized, the class whose table the recorder's texts come from.
 */
#include "app/recorder/recorder_localized.h"

#include "app/recorder/localized.h"

namespace vandrel::recorder {

void RecorderLocalized::setLocale(const services::AppLocale& locale)
{
    Localized::setLocale(locale);
}

} // namespace vandrel::recorder
