/*
 * The organisation that the user nests under organizationInfo: three plain texts that round-trip
 * through JSON unchanged.
 */
#pragma once

#include "app/services/model/json_fields.h"

#include <QString>

namespace vandrel::services {

struct VandrelOrganization {
    QString id;
    QString generation;
    QString name;

    static VandrelOrganization fromJson(const Json& json);
    Json toJson(bool removeNull = true) const;
};

} // namespace vandrel::services
