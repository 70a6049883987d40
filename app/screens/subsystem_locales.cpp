/*
 * Passes the one UI locale first to the recorder and then to the trim editor, through their static
 * setLocale calls.
 */
#include "app/screens/subsystem_locales.h"

#include "app/recorder/recorder_localized.h"
#include "app/trim_editor/video_editor.h"

namespace vandrel::screens {

void applySubsystemLocales(const services::AppLocale& locale)
{
    recorder::RecorderLocalized::setLocale(locale);
    trim_editor::VideoEditor::setLocale(locale);
}

} // namespace vandrel::screens
