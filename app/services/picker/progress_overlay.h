#pragma once

#include <QString>

namespace vandrel::services {

// The application-wide busy overlay of the screens, as the services reach it.
class ProgressOverlay {
public:
    virtual ~ProgressOverlay() = default;

    virtual void show(const QString& message) = 0;
    virtual void dismiss() = 0;
};

} // namespace vandrel::services
