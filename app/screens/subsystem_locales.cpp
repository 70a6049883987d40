#include "app/screens/subsystem_locales.h"

#include "app/recorder/recorder_localized.h"

namespace vandrel::screens {

void applySubsystemLocales(const services::AppLocale& locale)
{
    recorder::RecorderLocalized::setLocale(locale);
}

} // namespace vandrel::screens
