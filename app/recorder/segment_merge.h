#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vandrel::recorder {

// Joins the segments of one recording into one file with FFmpeg's concat demuxer and stream copy:
// the list file "<stamp>.txt" in "rec_temp", the output "<stamp>.mp4" in "result" (made unique).
// It deletes nothing: what happens to the segments depends on the outcome.
class SegmentMerge {
public:
    struct Outcome {
        int returnCode = 1;
        // The run's log text, or why it never ran.
        std::optional<QString> logs;
        QString listPath;
        QString outputPath;
    };

    // `log` receives the list entry once the list is written and the command entry before the run.
    static QCoro::Task<Outcome> run(QStringList segments, qint64 stamp, std::function<void(const QString&)> log);
};

} // namespace vandrel::recorder
