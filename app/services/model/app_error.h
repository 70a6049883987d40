#pragma once

#include <QString>

namespace vandrel::services {

// An error shown to the user: its code and an already translated message.
struct AppError {
    int code = 0;
    QString message;
};

} // namespace vandrel::services
