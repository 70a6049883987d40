#include "app/screens/subsystem_locales.h"

namespace vandrel::screens {

void applySubsystemLocales(const services::AppLocale& locale)
{
    // The recorder's and the trim editor's string tables are set here as they land.
    (void)locale;
}

} // namespace vandrel::screens
