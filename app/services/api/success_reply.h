#pragma once

#include "app/services/api/rest_response.h"

#include <optional>

namespace vandrel::services {

// The reply object of an operation whose success is the reply's "success" being true; none for
// any other reply.
std::optional<Json> successReply(const RestResponse& response);

} // namespace vandrel::services
