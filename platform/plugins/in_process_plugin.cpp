/*
 * The in-process plug-ins' registration, which adds nothing to the registrar.
 */
#include "platform/plugins/plugin_registrants.h"

namespace vandrel::platform {

void InProcessPluginRegisterWithRegistrar(engine::PluginRegistrar*) { }

} // namespace vandrel::platform
