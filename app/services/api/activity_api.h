#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::services {

// Activity reports to the admin host: each password sign-in and each opening of home.
class ActivityApi {
public:
    virtual ~ActivityApi() = default;

    // True on status 200 with a reply body, false otherwise, null on failure.
    virtual QCoro::Task<std::optional<bool>> loginActivity(
        QString email, QString hardware, QString os, QString userId, QString version)
        = 0;
    virtual QCoro::Task<std::optional<bool>> lastInteraction(QString userToken) = 0;
};

} // namespace vandrel::services
