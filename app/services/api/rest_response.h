#pragma once

#include "app/services/model/json_fields.h"

#include <QByteArray>

#include <optional>

namespace vandrel::services {

// The outcome of one call. `accepted` is false for every failure: no connection, time-out,
// cancel, a cut-off reply, or a status the operation does not accept.
struct RestResponse {
    bool accepted = false;
    // The HTTP status, 0 when none arrived.
    int status = 0;
    QByteArray body;

    // The body decoded as a JSON object; none when it is not one.
    std::optional<Json> jsonObject() const;
};

} // namespace vandrel::services
