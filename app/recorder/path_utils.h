#pragma once

#include <QString>

namespace vandrel::recorder {

// The recorder's folders inside "VandrelCapture" in the user's documents folder, created with
// any missing parents on each call. File-system errors reach the caller as std::runtime_error.
class PathUtils {
public:
    // Segments and merge lists of the recording screen.
    static QString getTempDirectory();
    // Where the camera writes the recording under way. Not the system's temporary folder: that is
    // emptied at boot, taking with it what a program that died while it recorded left there, and is
    // shared by every account, the first of which to make the folder would keep the others out.
    static QString getCameraDirectory();
    // Copies kept while the gallery flag is set.
    static QString getGalleryDirectory();
    // Finished recordings.
    static QString getResultDirectory();
};

} // namespace vandrel::recorder
