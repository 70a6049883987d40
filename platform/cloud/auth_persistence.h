#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::platform::cloud {

// Where the authentication client keeps its signed-in user (with the refresh token) across
// restarts. The application hands in its encrypted store.
class AuthPersistence {
public:
    virtual ~AuthPersistence() = default;
    virtual QCoro::Task<std::optional<QString>> load() = 0;
    virtual QCoro::Task<bool> save(QString value) = 0;
    virtual QCoro::Task<bool> clear() = 0;
};

} // namespace vandrel::platform::cloud
