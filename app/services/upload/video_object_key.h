#pragma once

#include <QString>

namespace vandrel::services {

// "<organisation>/videos/<version-4 UUID>.mp4": never derived from the local file name.
QString newVideoObjectKey(const QString& organizationId);

// The text of the file-system error that a missing upload source reports.
QString fileNotExistMessage(const QString& path);

} // namespace vandrel::services
