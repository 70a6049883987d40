#pragma once

#include "platform/cloud/firebase_options.h"

namespace vandrel::services {

class FlavorConfiguration;

// The cloud platform's options of the flavour ("cloudPlatform.*"); the emulator host is optional
// (development flavours point it at the local stand-in). Throws ConfigurationError when an option is
// missing.
platform::cloud::FirebaseOptions cloudPlatformOptions(const FlavorConfiguration& configuration);

} // namespace vandrel::services
