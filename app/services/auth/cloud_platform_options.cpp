/*
 * Builds the cloud platform options from the flavour's cloudPlatform.* keys, reading each required
 * key with text.
 */
#include "app/services/auth/cloud_platform_options.h"

#include "app/services/config/flavor_configuration.h"

namespace vandrel::services {

platform::cloud::FirebaseOptions cloudPlatformOptions(const FlavorConfiguration& configuration)
{
    platform::cloud::FirebaseOptions options;
    options.apiKey = configuration.text("cloudPlatform.apiKey");
    options.appId = configuration.text("cloudPlatform.appId");
    options.messagingSenderId = configuration.text("cloudPlatform.messagingSenderId");
    options.projectId = configuration.text("cloudPlatform.projectId");
    options.databaseURL = configuration.text("cloudPlatform.databaseURL");
    options.storageBucket = configuration.text("cloudPlatform.storageBucket");
    // The emulator host is set only when the key exists, so a missing key leaves the option at its
    // default instead of failing.
    if (configuration.contains("cloudPlatform.emulatorHost")) {
        options.emulatorHost = configuration.text("cloudPlatform.emulatorHost");
    }
    return options;
}

} // namespace vandrel::services
