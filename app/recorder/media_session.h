#pragma once

#include <QString>

#include <optional>

namespace vandrel::recorder {

// How one FFmpeg run of the recorder ended: 0 success, 255 cancelled, anything else failure.
class MediaSession {
public:
    MediaSession() = default;
    MediaSession(int returnCode, std::optional<QString> logs)
        : m_returnCode(returnCode)
        , m_logs(std::move(logs))
    {
    }

    int getReturnCode() const { return m_returnCode; }
    // None unless the run never started for want of FFmpeg.
    const std::optional<QString>& getAllLogsAsString() const { return m_logs; }

private:
    int m_returnCode = 1;
    std::optional<QString> m_logs;
};

} // namespace vandrel::recorder
