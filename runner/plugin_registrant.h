#pragma once

#include "platform/engine/engine.h"

#include <string>
#include <vector>

// Registers every native plug-in with the engine, in a fixed order.
void RegisterAllPlugins(vandrel::engine::Engine* engine);

// The registrar names in registration order.
std::vector<std::string> PluginRegistrarNames();
