/*
 * Stands in for the media processor without running FFmpeg. Cuts and middle cuts go through
 * make(), which waits `delay` on a single-shot timer and then creates an empty file with a new
 * name in the folder. Before each wait it captures the cancel generation and a shared alive flag.
 * On resuming, a destroyed fake or a cancel() made during the wait turns the result into
 * userCanceled. pending() counts commands whose timer has not fired yet.
 */
#pragma once

#include "app/timeline_editor/media_processor.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <memory>

namespace vandrel::test_support {

// Makes small files in a folder instead of running FFmpeg; each command takes `delay` and is
// recorded. Failing times make thumbnails fail; cancel ends the running commands as cancelled.
class FakeMediaProcessor : public timeline_editor::MediaProcessor {
public:
    explicit FakeMediaProcessor(QString folder)
        : m_folder(std::move(folder))
    {
    }
    // Clears the flag that each suspended make() holds a copy of, so commands that resume after
    // the fake is gone return without touching its members.
    ~FakeMediaProcessor() override { *m_alive = false; }

    QCoro::Task<timeline_editor::MediaResult> edgeCut(
        bool keepTail, Progress progress, QString input, double seconds) override
    {
        calls << QStringLiteral("edgeCut %1 %2 %3").arg(keepTail).arg(input).arg(seconds);
        co_return co_await make(QStringLiteral(".mp4"), progress, timeline_editor::VideoEditorError::cutVideo);
    }
    QCoro::Task<timeline_editor::MediaResult> middleCut(
        Progress progress, QString input, double endSeconds, double startSeconds) override
    {
        calls << QStringLiteral("middleCut %1 %2 %3").arg(input).arg(endSeconds).arg(startSeconds);
        co_return co_await make(QStringLiteral(".mp4"), progress, timeline_editor::VideoEditorError::mergeVideo);
    }
    QCoro::Task<timeline_editor::MediaResult> extractThumbnail(int, QString input, double seconds) override
    {
        calls << QStringLiteral("thumbnail %1 %2").arg(input).arg(seconds);
        // A listed time fails at once, with no delay and no pending count; thumbnails are the only
        // calls that failingSeconds affects.
        if (failingSeconds.contains(seconds)) {
            co_return timeline_editor::MediaResult::failure(timeline_editor::VideoEditorError::extractThumbnail);
        }
        co_return co_await make(QStringLiteral(".jpg"), {}, timeline_editor::VideoEditorError::extractThumbnail);
    }
    // Commands already waiting compare their captured generation against this one when they
    // resume. Commands started later capture the new value, so a cancel never reaches them.
    void cancel() override { ++m_cancelGeneration; }
    // Commands still waiting for their turn; a test lets them end before it goes.
    int pending() const { return m_pending; }

    QStringList calls;
    QList<double> failingSeconds;
    std::chrono::milliseconds delay { 5 };
    // When set, each cut that would produce an .mp4 fails with this error after its delay;
    // thumbnails are unaffected.
    std::optional<timeline_editor::VideoEditorError> failCutsWith;

private:
    QCoro::Task<timeline_editor::MediaResult> make(
        QString extension, Progress progress, timeline_editor::VideoEditorError failure)
    {
        // Captured before suspending. A cancel() during the wait raises m_cancelGeneration, for
        // example from 0 to 1, and the comparison after the wait then reports userCanceled.
        const int generation = m_cancelGeneration;
        const auto alive = m_alive;
        ++m_pending;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        // Resumes only while the event loop runs, so a test must spin the loop for any command to
        // finish.
        co_await timer;
        // A command still running when its test ended finishes without touching the fake.
        if (!*alive) {
            co_return timeline_editor::MediaResult::failure(timeline_editor::VideoEditorError::userCanceled);
        }
        --m_pending;
        if (progress) {
            // Runs before the cancel check, so a command cancelled during its wait still reports
            // progress 30.
            progress(30);
        }
        if (generation != m_cancelGeneration) {
            co_return timeline_editor::MediaResult::failure(timeline_editor::VideoEditorError::userCanceled);
        }
        if (failCutsWith && extension == QStringLiteral(".mp4")) {
            co_return timeline_editor::MediaResult::failure(*failCutsWith);
        }
        (void)failure;
        // A fresh UUID keeps outputs from colliding; the file is created empty only so that it
        // exists on disk.
        const auto path = QDir(m_folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        co_return timeline_editor::MediaResult::success(path);
    }

    QString m_folder;
    int m_cancelGeneration = 0;
    int m_pending = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::test_support
