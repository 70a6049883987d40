#pragma once

#include <QObject>
#include <QPointer>

namespace vandrel::services {

enum class IpRestrictionStatus { suspend, detect };

// Checks with the admin host whether this client's address may use the service, and shows the
// full-screen restriction dialog when it may not.
class IpRestriction {
public:
    virtual ~IpRestriction() = default;

    // Keeps the screen context (the dialog's parent), then resumes.
    virtual void initialize(QPointer<QObject> context) = 0;
    // No check runs until resume.
    virtual void pause() = 0;
    // Checks at once and on every reconnect from now on.
    virtual void resume() = 0;
    virtual IpRestrictionStatus status() const = 0;
};

} // namespace vandrel::services
