#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::services {

// Signs a storage URL (the user's avatar) so that it can be loaded.
class SignApi {
public:
    virtual ~SignApi() = default;

    // The signed address, or null when the service gave none that can be loaded.
    virtual QCoro::Task<std::optional<QString>> getSignUrl(QString token, QString url) = 0;
};

} // namespace vandrel::services
