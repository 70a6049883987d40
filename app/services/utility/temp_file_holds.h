#pragma once

#include <QString>

namespace vandrel::services {

// A claim on a file (or folder) that an owner still uses, such as the video shown on the create
// page or an editor's working file. Clean-up of the application's temporary folder leaves claimed
// paths, and the folders leading to them, in place. Released when the object goes away.
class TempFileHold {
public:
    TempFileHold() = default;
    ~TempFileHold();
    TempFileHold(TempFileHold&& other) noexcept;
    TempFileHold& operator=(TempFileHold&& other) noexcept;
    TempFileHold(const TempFileHold&) = delete;
    TempFileHold& operator=(const TempFileHold&) = delete;

    const QString& path() const { return m_path; }
    bool isActive() const { return !m_path.isEmpty(); }
    void release();

private:
    friend class TempFileHolds;
    explicit TempFileHold(QString path);

    QString m_path;
};

// The process-wide set of held paths. Used on the event loop only, like everything that owns files.
class TempFileHolds {
public:
    // Several holds on one path are counted; the path is free when the last one is released.
    static TempFileHold hold(const QString& path);
    static bool isHeld(const QString& path);

    // Deletes the file unless it is held; a missing file or a failed deletion is ignored.
    static void removeFileUnlessHeld(const QString& path);
    // Deletes the folder with everything in it except held paths; the folder itself stays when
    // something in it is held. Failures are ignored.
    static void removeFolderExceptHeld(const QString& folder);

private:
    friend class TempFileHold;
    static void release(const QString& path);
};

} // namespace vandrel::services
