#pragma once

#include <QCoroTask>

namespace vandrel::recorder {

// Saving into the gallery folder needs no permission on the desktop.
class PermissionCheck {
public:
    static QCoro::Task<bool> havePermissionToSaveGallery();
};

} // namespace vandrel::recorder
