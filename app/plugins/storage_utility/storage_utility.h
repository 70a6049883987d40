#pragma once

#include <QCoroTask>

namespace vandrel::app_plugins::storage_utility {

// Free and total bytes of the volume that holds the user's documents folder; 0 when unknown.
QCoro::Task<qint64> getFreeBytes();
QCoro::Task<qint64> getTotalBytes();

} // namespace vandrel::app_plugins::storage_utility
