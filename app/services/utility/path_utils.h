#pragma once

#include <QString>

namespace vandrel::services {

// The application's working folders under the user's documents folder.
class PathUtils {
public:
    // <documents>/VandrelCapture
    static QString getAppDirectory();
    // <documents>/VandrelCapture/temp, created with any missing parents; throws std::runtime_error
    // when the documents folder is unknown or the folder cannot be created.
    static QString getTempDirectory();
};

} // namespace vandrel::services
