/*
 * Holds the gallery flag in a function-local static that setIsAutoSave writes and isAutoSave
 * reads.
 */
#include "app/recorder/save2gallery.h"

namespace vandrel::recorder {

namespace {

bool& flag()
{
    static bool value = false;
    return value;
}

} // namespace

QCoro::Task<void> Save2Gallery::setIsAutoSave(bool value)
{
    flag() = value;
    co_return;
}

bool Save2Gallery::isAutoSave()
{
    return flag();
}

} // namespace vandrel::recorder
