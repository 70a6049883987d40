#pragma once

#include "app/services/model/vandrel_api.h"

#include <QString>

namespace vandrel::services {

enum class ApiScanStatus { waiting, scanning, done };

// One row of the service scan.
struct ApiStatus {
    VandrelApi api = VandrelApi::web;
    // The probe got status 200.
    bool ok = false;
    ApiScanStatus status = ApiScanStatus::waiting;

    QString toString() const;
};

} // namespace vandrel::services
