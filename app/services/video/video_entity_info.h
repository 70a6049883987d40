#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::services {

// What the create page shows of a video: its duration and the thumbnails extracted so far.
class VideoEntityInfo {
public:
    VideoEntityInfo() = default;
    VideoEntityInfo(std::optional<double> duration, std::optional<QStringList> thumbnails);

    const std::optional<double>& duration() const { return m_duration; }
    // None until extraction produced something.
    const std::optional<QStringList>& thumbnails() const { return m_thumbnails; }

    // Each argument given replaces its field; one left out keeps it.
    VideoEntityInfo copyWith(
        std::optional<double> duration = std::nullopt, std::optional<QStringList> thumbnails = std::nullopt) const;
    // "mm:ss" of the whole seconds; none without a duration.
    std::optional<QString> durationString() const;
    QString toString() const;

    bool operator==(const VideoEntityInfo&) const = default;

private:
    std::optional<double> m_duration;
    std::optional<QStringList> m_thumbnails;
};

} // namespace vandrel::services
