#include "app/services/media/kept_ranges_command.h"

#include "app/services/media/probe_listing.h"
#include "app/services/media/probed_media.h"
#include "app/services/media/stream_copy_cut.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <cmath>
#include <optional>

namespace vandrel::services {

namespace {

constexpr qint64 kMicroseconds = 1000000;

// Microseconds as FFmpeg reads seconds, to the microsecond, so that a time taken from a frame
// rounds back onto that frame in the stream's time base.
QString seconds(qint64 microseconds)
{
    const auto sign = microseconds < 0 ? QStringLiteral("-") : QString();
    const auto magnitude = std::abs(microseconds);
    return sign
        + QStringLiteral("%1.%2")
              .arg(magnitude / kMicroseconds)
              .arg(magnitude % kMicroseconds, 6, 10, QLatin1Char('0'));
}

qint64 microseconds(double seconds)
{
    return std::llround(seconds * double(kMicroseconds));
}

// A range moved onto the frames it keeps: from its first frame to the first frame after it, or to
// where the video stops being shown. No end: to the end of the input.
struct Span {
    qint64 start = 0;
    std::optional<qint64> end;
};

std::optional<Span> spanOf(const KeptRange& range, const ProbedMedia& media)
{
    const auto from = microseconds(std::max(range.from, 0.0));
    if (!media.knowsFrames()) {
        if (range.to < 0) {
            return Span { from, std::nullopt };
        }
        return Span { from, microseconds(range.to) };
    }
    const auto start = media.frameAt(from);
    if (!start) {
        return std::nullopt;
    }
    std::optional<qint64> end = range.to < 0 ? std::nullopt : media.frameAt(microseconds(range.to));
    // Sound that runs on past the last frame would stand without a picture, and in the middle of
    // a join would push the next range's picture away from its sound.
    if (!end && media.hasAudio()) {
        end = media.videoEnd();
    }
    if (end && *end <= *start) {
        return std::nullopt;
    }
    return Span { *start, end };
}

} // namespace

QByteArray KeptRangesCommand::quoted(const QString& path)
{
    // The concat demuxer reads a quoted path literally except for the quote itself, which has to
    // close the quoting, be escaped and reopen it.
    auto text = path;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return (QLatin1Char('\'') + text + QLatin1Char('\'')).toUtf8();
}

QStringList KeptRangesCommand::encodeArguments(const QString& timeBase)
{
    // Kept footage is shown to the user and later published after one more encode, hence a
    // near-transparent quality. Frames keep their own times, which the snapped ranges make as
    // regular as the input's: a constant frame rate would repeat or drop frames of a variable-rate
    // input. The times are counted in the input's time base: after a filter graph FFmpeg's own
    // choice is 1/fps, which moves a variable-rate frame, and with it the picture against the
    // sound, by up to half a frame.
    return { "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-fps_mode", "passthrough", "-enc_time_base:v",
        timeBase.isEmpty() ? QStringLiteral("-1") : timeBase, "-c:a", "aac" };
}

KeptRangesCommand::KeptRangesCommand(const QString& input, const QList<KeptRange>& ranges, const QByteArray& probe)
{
    const auto path = QFileInfo(input).absoluteFilePath();
    const auto listing = ProbeListing::parse(probe);
    const auto media = ProbedMedia::of(listing);
    const auto copyCut = StreamCopyCut::of(listing, input);
    QList<KeptRange> kept;
    QList<Span> spans;
    for (const auto& range : ranges) {
        if (const auto span = spanOf(range, media)) {
            kept << range;
            spans << *span;
        }
    }
    if (kept.isEmpty()) {
        // Keeps nothing: an output of no streams, which FFmpeg refuses, so that the run fails.
        m_arguments = { "-y", "-i", path, "-vn", "-an", "-sn", "-dn" };
        return;
    }

    const auto copiesAll = std::all_of(
        kept.begin(), kept.end(), [&](const KeptRange& range) { return copyCut.copies(range.from, range.to); });
    if (copiesAll && kept.size() == 1) {
        m_arguments = *copyCut.arguments(input, kept[0].from, kept[0].to);
        const bool toTheEnd = kept[0].to < 0 || !media.frameAt(microseconds(kept[0].to));
        if (toTheEnd && media.hasAudio() && media.knowsFrames()) {
            // Sound that runs on past the last frame stops with the picture.
            m_arguments << "-t" << seconds(media.videoEnd() - spans[0].start);
        }
        m_copies = true;
        return;
    }
    // A head from the first frame and a tail to the end, each between clean keyframes: the concat
    // demuxer reads both from the input, the head up to an out point between the last packet it
    // keeps and the keyframe after it, the tail from the keyframe it starts at. The head's
    // duration puts the tail's first frame right after its last, one frame interval on.
    if (copiesAll && kept.size() == 2 && media.knowsFrames() && spans[0].start == *media.frameAt(0) && spans[0].end) {
        const auto headEnd = media.frameAt(microseconds(kept[0].to));
        const auto tailEnd = kept[1].to < 0 ? std::nullopt : media.frameAt(microseconds(kept[1].to));
        const auto outpoint = headEnd ? media.joinOutpoint(*headEnd, spans[1].start) : std::nullopt;
        const auto soundOutpoint = headEnd && media.hasAudio() ? media.soundOutpoint(*headEnd) : std::nullopt;
        if (outpoint && !tailEnd && (soundOutpoint || !media.hasAudio())) {
            const auto file = QByteArray("file ") + quoted(path) + '\n';
            const auto list = [&](qint64 headOutpoint) {
                return file + "outpoint " + seconds(media.fileStart() + headOutpoint).toLatin1() + "\nduration "
                    + seconds(*headEnd).toLatin1() + '\n' + file + "inpoint "
                    + seconds(media.fileStart() + spans[1].start).toLatin1() + '\n';
            };
            m_list = list(*outpoint);
            m_arguments = { "-y", "-f", "concat", "-safe", "0", "-i", QString() };
            m_listArgument = m_arguments.size() - 1;
            if (media.hasAudio()) {
                // The head's picture has to end before the keyframe's decoding time, which with
                // B-frames lies before its shown time: sound read alongside would stop short of the
                // head's last picture. The sound is read apart, the head's up to that picture.
                m_soundList = list(*soundOutpoint);
                m_arguments << "-f"
                            << "concat"
                            << "-safe"
                            << "0"
                            << "-i" << QString();
                m_soundListArgument = m_arguments.size() - 1;
                m_arguments << "-map"
                            << "0:v:0"
                            << "-map"
                            << "1:a:0";
            } else {
                m_arguments << "-map"
                            << "0:v:0";
            }
            // The input's own times, which start where the file does: shifted to start at the sound's
            // first packet, the encoder delay that the input's edit list hides would be played.
            m_arguments << "-c"
                        << "copy"
                        << "-copyts";
            if (media.hasAudio()) {
                // The tail's sound starts where the demuxer's seek lands, at the packet playing at
                // the keyframe's decoding time: what it brings from before the keyframe's shown time
                // was deleted. Its packets come back in time against the head's sound, and are
                // dropped until one starts within half a packet of where the head's sound ends.
                m_arguments << "-bsf:a"
                            << "noise=drop='if(eq(n\\,0)\\,st(0\\,-1e18));"
                               "if(lt(pts*tb\\,ld(0))\\,1\\,st(0\\,(pts+duration/2)*tb)*0)'";
                // The video's packets all come before that, by decoding time.
                m_arguments << "-t" << seconds(*headEnd + media.videoEnd() - spans[1].start);
            }
            m_copies = true;
            return;
        }
    }

    m_arguments = { "-y" };
    for (const auto& span : spans) {
        m_arguments << "-ss" << seconds(span.start);
        if (span.end) {
            m_arguments << "-t" << seconds(*span.end - span.start);
        }
        m_arguments << "-i" << path;
    }
    if (spans.size() == 1) {
        m_arguments << "-map"
                    << "0:v:0"
                    << "-map"
                    << "0:a:0?";
    } else {
        // The concat filter starts each range where the longer of its picture and sound ends,
        // so that every range's sound stays with its picture.
        const bool audio = media.hasAudio();
        if (!audio && !media.knowsFrames()) {
            m_arguments << "-i" << path;
        }
        QString graph;
        for (qsizetype i = 0; i < spans.size(); ++i) {
            graph += QStringLiteral("[%1:v:0]").arg(i);
            if (audio) {
                graph += QStringLiteral("[%1:a:0]").arg(i);
            }
        }
        graph += QStringLiteral("concat=n=%1:v=1:a=%2[v]").arg(spans.size()).arg(audio ? 1 : 0);
        m_arguments << "-filter_complex" << graph + (audio ? QStringLiteral("[a]") : QString()) << "-map"
                    << "[v]";
        if (audio) {
            m_arguments << "-map"
                        << "[a]";
        } else if (!media.knowsFrames()) {
            // Whether there is sound is not known: a graph that names it fails without it, and
            // only a stream mapped as it is may be missing. The sound of the ranges, cut out of
            // the whole input read once more, goes through a filter that only a mapped stream runs.
            QStringList pieces;
            QString joined;
            QString cuts;
            for (qsizetype i = 0; i < spans.size(); ++i) {
                pieces << QStringLiteral("[s%1]").arg(i);
                cuts += QStringLiteral(";[s%1]atrim=start=%2%3,asetpts=PTS-STARTPTS[k%1]")
                            .arg(i)
                            .arg(seconds(spans[i].start))
                            .arg(spans[i].end ? QStringLiteral(":end=%1").arg(seconds(*spans[i].end)) : QString());
                joined += QStringLiteral("[k%1]").arg(i);
            }
            m_arguments << "-map" << QStringLiteral("%1:a:0?").arg(spans.size()) << "-af"
                        << QStringLiteral("asplit=%1%2%3;%4concat=n=%1:v=0:a=1")
                               .arg(spans.size())
                               .arg(pieces.join(QString()))
                               .arg(cuts)
                               .arg(joined);
        }
    }
    m_arguments << encodeArguments(media.videoTimeBase());
}

QCoro::Task<KeptRangesCommand> KeptRangesCommand::prepare(QString input, QList<KeptRange> ranges, QByteArray probe)
{
    // The worker owns copies of everything it reads; whoever awaits may be gone when it ends, and
    // the promise then drops the command with the future's last reference.
    auto promise = std::make_shared<QPromise<KeptRangesCommand>>();
    auto future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, input, ranges, probe] {
        try {
            promise->addResult(KeptRangesCommand(input, ranges, probe));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

QStringList KeptRangesCommand::arguments(const QString& listFile, const QString& soundListFile) const
{
    auto arguments = m_arguments;
    if (m_listArgument >= 0) {
        arguments[m_listArgument] = QFileInfo(listFile).absoluteFilePath();
    }
    if (m_soundListArgument >= 0) {
        arguments[m_soundListArgument] = QFileInfo(soundListFile).absoluteFilePath();
    }
    return arguments;
}

} // namespace vandrel::services
