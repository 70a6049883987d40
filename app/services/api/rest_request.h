#pragma once

#include "app/services/model/json_fields.h"
#include "platform/core/cancel_token.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vandrel::services {

// One call to a service host: the method, the path below the host's base URL, the headers exactly
// as the service expects them spelled, and an optional JSON body written in its key order.
struct RestRequest {
    QByteArray method = "GET";
    QString path;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    std::optional<Json> body;
    // Statuses outside 200 to 299 whose reply the operation still reads (a 403 or 404 that
    // carries an answer).
    QList<int> extraAcceptedStatuses;
    platform::CancelTokenPtr cancelToken;
};

} // namespace vandrel::services
