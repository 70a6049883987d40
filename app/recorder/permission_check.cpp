/*
 * Answers true at once, without asking the system.
 */
#include "app/recorder/permission_check.h"

namespace vandrel::recorder {

QCoro::Task<bool> PermissionCheck::havePermissionToSaveGallery()
{
    co_return true;
}

} // namespace vandrel::recorder
