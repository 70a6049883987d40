#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace vandrel::services {

// A range of a video that an edit keeps, in seconds from the start of the file as FFmpeg's "-ss"
// counts them: the frames shown from `from` on and before `to` (to < 0: to the end).
struct KeptRange {
    double from = 0;
    double to = -1;
};

// The one FFmpeg run that makes a video of the kept ranges of another, exact to the frame, with the
// sound in step with the picture and the frames as regular as the input's.
//
// Where every range starts at a clean keyframe and ends right before one (or at the end), the run
// copies the packets: one range straight from the input, a head and a tail through the concat
// demuxer with in and out points. Anything else decodes only the kept ranges, each an input seeked
// to its first frame, joins them with the concat filter and encodes them once, so that there is one
// encoder delay for the MP4's edit list to hide and no gap at a join. Cut points are moved onto the
// first frame they keep: a range then starts on a frame and lasts exactly as long as its frames are
// shown, which FFmpeg's "-t" counts from the first frame.
class KeptRangesCommand {
public:
    // `probe` is ffprobe's output for StreamCopyCut::probeArguments(input); one that cannot be
    // read leaves the times as they are and takes the sound where the input has any. Ranges that
    // keep nothing make a run that fails.
    KeptRangesCommand(const QString& input, const QList<KeptRange>& ranges, const QByteArray& probe);
    // The same, built on a worker thread: a long recording lists a few hundred thousand packets,
    // and reading them on the event loop would freeze the window, its processing dialog and the
    // dialog's Cancel for seconds. A caller that cancels meanwhile drops the result when it comes.
    static QCoro::Task<KeptRangesCommand> prepare(QString input, QList<KeptRange> ranges, QByteArray probe);

    bool copies() const { return m_copies; }
    // The concat demuxer's list the run reads; empty when it reads the input itself.
    const QByteArray& list() const { return m_list; }
    // The list the run reads the sound from, where a join copies the sound apart from the picture;
    // empty otherwise.
    const QByteArray& soundList() const { return m_soundList; }
    // FFmpeg's arguments without the output path; `listFile` and `soundListFile` are where list()
    // and soundList() were written.
    QStringList arguments(const QString& listFile = QString(), const QString& soundListFile = QString()) const;

    // The video and audio encoding of every run that does not copy, with the video's frame times
    // counted in `timeBase` ("1/15360"; empty: the input's where FFmpeg knows it).
    static QStringList encodeArguments(const QString& timeBase = QString());
    // A path as the concat demuxer's list quotes it.
    static QByteArray quoted(const QString& path);

private:
    QStringList m_arguments;
    QByteArray m_list;
    QByteArray m_soundList;
    // Where the lists' paths go in m_arguments; -1: nowhere.
    qsizetype m_listArgument = -1;
    qsizetype m_soundListArgument = -1;
    bool m_copies = false;
};

} // namespace vandrel::services
