#pragma once

#include <QString>

namespace vandrel::platform::cloud {

// The cloud platform's options of one environment.
struct FirebaseOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString databaseURL;
    QString storageBucket;
    // "host:port" of a local stand-in (the vendor's emulator or ours); empty for the real service.
    QString emulatorHost;
};

} // namespace vandrel::platform::cloud
