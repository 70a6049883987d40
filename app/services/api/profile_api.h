#pragma once

#include "app/services/model/vandrel_user.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::services {

class ProfileApi {
public:
    virtual ~ProfileApi() = default;

    // The signed-in user's profile; null on failure.
    virtual QCoro::Task<std::optional<VandrelUser>> getProfile(QString userToken) = 0;
};

} // namespace vandrel::services
