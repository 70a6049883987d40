#include "app/screens/subsystem_locales.h"

#include "app/trim_editor/video_editor.h"

namespace vandrel::screens {

void applySubsystemLocales(const services::AppLocale& locale)
{
    // The recorder's and the trim editor's string tables are set here as they land.
    (void)locale;
    trim_editor::VideoEditor::setLocale(locale);
}

} // namespace vandrel::screens
