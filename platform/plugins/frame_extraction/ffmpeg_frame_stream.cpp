#include "platform/plugins/frame_extraction/ffmpeg_frame_stream.h"

#include "platform/plugins/child_process/child_process.h"

#include <QCoroSignal>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vandrel::platform {

namespace {

// A PAM header is a few short lines; more than this without its end is not one.
constexpr qsizetype kMaxHeader = 1024;
// The largest frame a header may announce (after scaling, frames are far smaller).
constexpr int kMaxSide = 16384;
// A line of standard error this long without a break is not one FFmpeg wrote for us.
constexpr qsizetype kMaxLine = 64 * 1024;

QString number(double value)
{
    return QString::number(value, 'f', 6);
}

} // namespace

FFmpegFrameStream::FFmpegFrameStream(Request request, FrameCallback onFrame, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_onFrame(std::move(onFrame))
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &FFmpegFrameStream::readFrames);
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] { readTimes(false); });
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        readTimes(true);
        readFrames();
        end(status == QProcess::NormalExit && exitCode == 0 && !m_malformed);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash is followed by finished(); a start that failed is not.
        if (error == QProcess::FailedToStart) {
            end(false);
        }
    });
}

FFmpegFrameStream::~FFmpegFrameStream()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList FFmpegFrameStream::arguments(const Request& request)
{
    const QString interval = number(request.intervalSeconds);
    // The first frame, then the first one at or after the next multiple of the interval past the
    // frame chosen last. A microsecond of slack keeps a frame exactly on a multiple from being missed
    // for the rounding of the product.
    const QString select = QStringLiteral("select='if(isnan(prev_selected_t),gte(t,0),"
                                          "gte(t,(floor(prev_selected_t/%1+1e-6)+1)*%1-1e-6))'")
                               .arg(interval);
    const QString scale = QStringLiteral("scale='min(%1,iw)':-1").arg(request.maxWidth);
    return { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-nostats"),
        QStringLiteral("-loglevel"), QStringLiteral("info"), QStringLiteral("-i"),
        QStringLiteral("file:") + request.videoPath, QStringLiteral("-map"), QStringLiteral("0:v:0"),
        QStringLiteral("-an"), QStringLiteral("-sn"), QStringLiteral("-dn"), QStringLiteral("-vf"),
        select + QLatin1Char(',') + scale + QStringLiteral(",showinfo"), QStringLiteral("-fps_mode"),
        QStringLiteral("passthrough"), QStringLiteral("-frames:v"), QString::number(request.count),
        QStringLiteral("-pix_fmt"), QStringLiteral("rgba"), QStringLiteral("-c:v"), QStringLiteral("pam"),
        QStringLiteral("-f"), QStringLiteral("image2pipe"), QStringLiteral("pipe:1") };
}

QCoro::Task<bool> FFmpegFrameStream::run()
{
    if (m_cancelled || m_request.count <= 0) {
        m_ended = true;
    } else {
        startChildProcess(m_process, m_request.ffmpeg, arguments(m_request), QIODevice::ReadOnly);
    }
    if (!m_ended) {
        co_await qCoro(this, &FFmpegFrameStream::ended);
    }
    co_return m_ok;
}

void FFmpegFrameStream::cancel()
{
    m_cancelled = true;
    if (m_process.state() != QProcess::NotRunning) {
        // Waited for, so that an owner that goes away leaves no FFmpeg behind, not even one that
        // has died and is not reaped yet; run() still finishes from the event loop.
        m_process.kill();
        m_process.waitForFinished();
    }
}

void FFmpegFrameStream::abort()
{
    m_cancelled = true;
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
    }
}

void FFmpegFrameStream::end(bool ok)
{
    if (!m_ended) {
        m_ended = true;
        m_ok = ok && !m_cancelled;
        Q_EMIT ended();
    }
}

void FFmpegFrameStream::readFrames()
{
    m_output += m_process.readAllStandardOutput();
    while (!m_malformed) {
        auto frame = takePam(m_output, m_malformed);
        if (!frame) {
            break;
        }
        m_frames.push_back(std::move(*frame));
    }
    if (m_malformed) {
        m_output.clear();
        // Inside the process's own signal: its end is left to the event loop.
        abort();
        return;
    }
    deliver();
}

void FFmpegFrameStream::readTimes(bool flush)
{
    static const QRegularExpression ptsTime(QStringLiteral(R"(\] n:\s*\d+ .*\bpts_time:\s*(-?[0-9.]+))"));
    m_errorLine += m_process.readAllStandardError();
    qsizetype start = 0;
    const auto take = [this](QByteArrayView bytes) {
        const auto match = ptsTime.match(QString::fromUtf8(bytes));
        if (match.hasMatch()) {
            m_times.push_back(match.captured(1).toDouble());
        }
    };
    for (qsizetype i = 0; i < m_errorLine.size(); ++i) {
        const char c = m_errorLine.at(i);
        if (c == '\r' || c == '\n') {
            take(QByteArrayView(m_errorLine).sliced(start, i - start));
            start = i + 1;
        }
    }
    m_errorLine.remove(0, start);
    if (flush) {
        take(m_errorLine);
        m_errorLine.clear();
    } else if (m_errorLine.size() > kMaxLine) {
        m_errorLine.clear();
    }
    deliver();
}

void FFmpegFrameStream::deliver()
{
    // A frame's time is written before its image, but the two come through different pipes.
    while (!m_cancelled && !m_times.empty() && !m_frames.empty()) {
        const double time = m_times.front();
        const RawFrame frame = std::move(m_frames.front());
        m_times.pop_front();
        m_frames.pop_front();
        const double slot = std::isfinite(time) ? std::floor((time + 1e-6) / m_request.intervalSeconds) : 0.0;
        const int last = int(std::clamp(slot, 0.0, double(m_request.count - 1)));
        // Times without a frame of their own before this one get it too.
        for (; m_next <= last && !m_cancelled; ++m_next) {
            m_onFrame(m_next, frame);
        }
    }
}

std::optional<RawFrame> FFmpegFrameStream::takePam(QByteArray& buffer, bool& malformed)
{
    static constexpr QByteArrayView kEnd("ENDHDR\n");
    if (buffer.isEmpty()) {
        return std::nullopt;
    }
    static const QByteArray kMagic("P7\n");
    if (buffer.left(kMagic.size()) != kMagic.left(buffer.size())) {
        malformed = true;
        return std::nullopt;
    }
    const auto headerEnd = buffer.indexOf(kEnd);
    if (headerEnd < 0) {
        malformed = buffer.size() > kMaxHeader;
        return std::nullopt;
    }
    RawFrame frame;
    int depth = 0;
    int maxValue = 0;
    QByteArray tupleType;
    for (const auto& line : buffer.left(headerEnd).split('\n')) {
        const auto parts = line.simplified().split(' ');
        if (parts.size() != 2) {
            continue;
        }
        if (parts[0] == "WIDTH") {
            frame.width = parts[1].toInt();
        } else if (parts[0] == "HEIGHT") {
            frame.height = parts[1].toInt();
        } else if (parts[0] == "DEPTH") {
            depth = parts[1].toInt();
        } else if (parts[0] == "MAXVAL") {
            maxValue = parts[1].toInt();
        } else if (parts[0] == "TUPLTYPE") {
            tupleType = parts[1];
        }
    }
    if (depth != 4 || maxValue != 255 || tupleType != "RGB_ALPHA" || frame.width <= 0 || frame.height <= 0
        || frame.width > kMaxSide || frame.height > kMaxSide) {
        malformed = true;
        return std::nullopt;
    }
    const qsizetype size = qsizetype(frame.width) * frame.height * 4;
    const qsizetype start = headerEnd + kEnd.size();
    if (buffer.size() - start < size) {
        return std::nullopt;
    }
    frame.rgba = buffer.mid(start, size);
    buffer.remove(0, start + size);
    return frame;
}

} // namespace vandrel::platform
