/*
 * Formats a duration as minutes and seconds: 125000 ms truncates to 125 s and prints "02:05".
 */
#include "app/services/extension/time_expression.h"

namespace vandrel::services {

QString TimeExpression::toStringMinuteSecond(std::chrono::milliseconds duration)
{
    const auto totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    return QString::asprintf(
        "%02lld:%02lld", static_cast<long long>(totalSeconds / 60), static_cast<long long>(totalSeconds % 60));
}

} // namespace vandrel::services
