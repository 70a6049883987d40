/*
 * Merges recorded segments into one video. It derives unused names for the list and the output
 * from the stamp, writes the list while holding a lock on it, and checks every segment. It then
 * runs ffmpeg's concat input with stream copy. Errors thrown along the way, and ffmpeg's own
 * result, are returned in the outcome rather than escaping to the caller.
 */
#include "app/recorder/segment_merge.h"

#include "app/recorder/held_segments.h"
#include "app/recorder/media_processor.h"
#include "app/recorder/path_utils.h"
#include "app/recorder/recording_files.h"

#include <QSaveFile>

namespace vandrel::recorder {

QCoro::Task<SegmentMerge::Outcome> SegmentMerge::run(
    QStringList segments, qint64 stamp, std::function<void(const QString&)> log)
{
    Outcome outcome;
    try {
        const QString name = QString::number(stamp);
        // Both names come from the stamp: 1700 gives 1700.txt in the temp folder and 1700.mp4 in
        // the result folder, or 1700_1 and so on when a name is taken.
        outcome.listPath = RecordingFiles::uniquePathIn(PathUtils::getTempDirectory(), name + QStringLiteral(".txt"));
        outcome.outputPath
            = RecordingFiles::uniquePathIn(PathUtils::getResultDirectory(), name + QStringLiteral(".mp4"));
        // Another running copy's opening leaves a list alone while its merge runs.
        const auto listLock = HeldSegments::lock(outcome.listPath);
        if (!listLock) {
            throw std::runtime_error("the merge list is in use");
        }
        // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed
        // write leaves no partial list behind.
        QSaveFile list(outcome.listPath);
        if (!list.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the merge list");
        }
        list.write(RecordingFiles::concatList(segments).toUtf8());
        if (!list.commit()) {
            throw std::runtime_error("cannot write the merge list");
        }
        // Logs each segment as its own list line, so a quote in a path appears escaped exactly as
        // it is in the file.
        QStringList lines;
        for (const auto& segment : segments) {
            lines.append(RecordingFiles::concatList({ segment }));
        }
        log(QStringLiteral("path2File-list:[") + lines.join(QStringLiteral(", ")) + QLatin1Char(']'));
        // -safe 0 allows absolute paths in the list, -y overwrites the output and -c copy joins
        // the segments without re-encoding.
        const QStringList arguments { "-f", "concat", "-safe", "0", "-y", "-i", outcome.listPath, "-c", "copy",
            outcome.outputPath };
        log(QStringLiteral("merge-command:")
            + QStringLiteral("-f concat -safe 0 -y -i \"%1\" -c copy \"%2\"")
                  .arg(outcome.listPath, outcome.outputPath));
        // The concat demuxer skips a segment it cannot open and still exits 0, which would pass a
        // shortened video off as the recording; a damaged segment fails the merge before it runs.
        for (const auto& segment : segments) {
            if (!RecordingFiles::isCompleteMp4(segment)) {
                outcome.logs = QStringLiteral("Damaged segment: ") + segment;
                // This early return leaves returnCode at Outcome's default and names the damaged
                // segment in logs; ffmpeg is never started.
                co_return outcome;
            }
        }
        const auto session = co_await MediaProcessor::instance().executeArguments(arguments);
        outcome.returnCode = session.getReturnCode();
        outcome.logs = session.getAllLogsAsString();
    } catch (const std::exception& error) {
        // Any thrown error, whether from a folder, the lock or the list, is reported as return
        // code 1 with its message as the log.
        outcome.returnCode = 1;
        outcome.logs = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

} // namespace vandrel::recorder
