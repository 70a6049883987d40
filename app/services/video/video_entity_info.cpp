/*
 * Holds an immutable duration and thumbnail list that change only through updated copies, and
 * formats the duration for display.
 */
#include "app/services/video/video_entity_info.h"

#include "app/services/extension/time_expression.h"

#include <cmath>

namespace vandrel::services {

VideoEntityInfo::VideoEntityInfo(std::optional<double> duration, std::optional<QStringList> thumbnails)
    : m_duration(duration)
    , m_thumbnails(std::move(thumbnails))
{
}

VideoEntityInfo VideoEntityInfo::copyWith(std::optional<double> duration, std::optional<QStringList> thumbnails) const
{
    // Only an argument that is present replaces a field, so a field cannot be reset to none this
    // way; an empty QStringList still replaces the list.
    return VideoEntityInfo(duration ? duration : m_duration, thumbnails ? std::move(thumbnails) : m_thumbnails);
}

std::optional<QString> VideoEntityInfo::durationString() const
{
    // NaN, infinities and negative durations yield none rather than a nonsense time.
    if (!m_duration || !std::isfinite(*m_duration) || *m_duration < 0) {
        return std::nullopt;
    }
    // Fractions are dropped: 95.9 s becomes 95 s before formatting.
    const auto seconds = static_cast<long long>(std::trunc(*m_duration));
    return TimeExpression::toStringMinuteSecond(std::chrono::seconds(seconds));
}

QString VideoEntityInfo::toString() const
{
    const QString duration = m_duration ? QString::number(*m_duration) : QStringLiteral("null");
    const QString thumbnails = m_thumbnails
        ? QStringLiteral("[") + m_thumbnails->join(QStringLiteral(", ")) + QStringLiteral("]")
        : QStringLiteral("null");
    return QStringLiteral("VideoEntityInfo(duration: %1, thumbnails: %2)").arg(duration, thumbnails);
}

} // namespace vandrel::services
