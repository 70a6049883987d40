#pragma once

#include <QCoroTask>

namespace vandrel::recorder {

// The process-wide gallery flag: while set, the recorder keeps a copy of every segment and every
// merged video in the gallery folder. The home page sets it before each opening of the recorder.
class Save2Gallery {
public:
    static QCoro::Task<void> setIsAutoSave(bool value);
    static bool isAutoSave();
};

} // namespace vandrel::recorder
