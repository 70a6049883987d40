#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace vandrel::recorder {

// Recordings the recorder could not save or hand over (a failed merge, a screen that went before
// it saved, a program killed while it recorded): each set in a folder of "result" of its own, which
// every opening of the recorder names until the user removes it.
class UnsavedRecordings {
public:
    struct Kept {
        // Empty when nothing could be moved there.
        QString folder;
        // Where each file given is now, in their order: in the folder, or where it was when it
        // could not be moved.
        QStringList paths;
        bool all = true;
    };

    // Moves the files into a new folder named after the stamp.
    static Kept keep(const QStringList& files, qint64 stamp);
    // The folders that hold something, in name order; empty ones are removed, their work done.
    static QStringList folders();

    // The files of a merge under way, whose screen may go before it ends: an opening meanwhile
    // leaves the segments and the list and output named by the stamp to the merge.
    class MergeInFlight {
    public:
        MergeInFlight(const QStringList& segments, qint64 stamp);
        ~MergeInFlight();
        MergeInFlight(const MergeInFlight&) = delete;
        MergeInFlight& operator=(const MergeInFlight&) = delete;

    private:
        QStringList m_segments;
        QString m_stamp;
    };
    static bool inUse(const QFileInfo& file);
};

} // namespace vandrel::recorder
