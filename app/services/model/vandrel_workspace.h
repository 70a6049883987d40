#pragma once

#include "app/services/model/json_fields.h"

namespace vandrel::services {

struct VandrelWorkspace {
    QString id;
    QString name;
    bool private_ = false; // "private" in JSON

    static VandrelWorkspace fromJson(const Json& json);
    Json toJson(bool removeNull = true) const;

    // Pickers compare by id: a renamed workspace is still the chosen one.
    friend bool operator==(const VandrelWorkspace& a, const VandrelWorkspace& b) { return a.id == b.id; }
};

} // namespace vandrel::services
