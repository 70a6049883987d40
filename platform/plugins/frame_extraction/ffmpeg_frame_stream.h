#pragma once

#include "platform/plugins/frame_extraction/raw_frame.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace vandrel::platform {

// Frames at regular times of a video from one FFmpeg process, each handed over as soon as FFmpeg has
// decoded it. One process decoding the video once costs a fraction of one process per frame, each of
// which pays the program's start and decodes again from the keyframe before its time.
//
// FFmpeg selects the first frame at or after each time, scales it down and writes it as PAM to its
// standard output; the frame's time comes on its standard error (showinfo), so a time that has no
// frame of its own gets the next frame, as a seek to that time would give, and a time after the last
// frame gets none.
class FFmpegFrameStream : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString ffmpeg;
        QString videoPath;
        // Frames at 0, interval, 2 x interval, ... : count of them.
        double intervalSeconds = 5.0;
        int count = 0;
        // Frames wider than this are scaled down to it, keeping their shape.
        int maxWidth = 256;
    };
    // The frame for time index (0 for 0 s, 1 for the interval, ...), in increasing index order.
    using FrameCallback = std::function<void(int index, const RawFrame& frame)>;

    FFmpegFrameStream(Request request, FrameCallback onFrame, QObject* parent = nullptr);
    ~FFmpegFrameStream() override;

    // Starts FFmpeg and finishes when it has ended: true when it ended normally, false when it could
    // not start, failed or was cancelled. Once per stream.
    QCoro::Task<bool> run();
    // Kills the process and waits for it to end; no frame is handed over after this.
    void cancel();

    static QStringList arguments(const Request& request);
    // Takes the first PAM image (RGB_ALPHA, 8 bits) out of the front of the buffer once all of it is
    // there; none while it is incomplete. A buffer that does not start with a PAM image sets malformed.
    static std::optional<RawFrame> takePam(QByteArray& buffer, bool& malformed);

Q_SIGNALS:
    void ended();

private:
    void readFrames();
    void readTimes(bool flush);
    void deliver();
    void end(bool ok);
    // The cancel from inside the process's signals: kills without waiting.
    void abort();

    Request m_request;
    FrameCallback m_onFrame;
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errorLine;
    std::deque<double> m_times;
    std::deque<RawFrame> m_frames;
    int m_next = 0;
    bool m_malformed = false;
    bool m_cancelled = false;
    bool m_ended = false;
    bool m_ok = false;
};

} // namespace vandrel::platform
