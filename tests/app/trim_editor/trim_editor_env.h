#pragma once

#include "app/plugins/storage_utility/storage_utility_platform.h"

#include <QCoroTimer>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace vandrel::trim_editor {
class VideoThumbnail;
}

namespace vandrel::test_support {

// Free space as a test sets it; the total is reported as a fixed 1 TiB.
class FakeStorage : public app_plugins::StorageUtilityPlatform {
public:
    qint64 freeBytes = qint64(1) << 40;
    // Answers from the event loop instead of at once, as a real query does.
    bool answerLater = false;

    QCoro::Task<qint64> getFreeBytes(QString) override
    {
        if (answerLater) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        co_return freeBytes;
    }
    QCoro::Task<qint64> getTotalBytes(QString) override { co_return qint64(1) << 40; }
};

// The trim editor's process-wide media processor and thumbnail source aimed at FFmpeg unpacked
// below `root`, and the storage query at a fake. Lives for a whole suite.
class TrimEditorEnvironment {
public:
    explicit TrimEditorEnvironment(const QString& root);
    ~TrimEditorEnvironment();

    // Back to the frames FFmpeg decodes, after a test scripted its own.
    void useRealThumbnails();

    std::shared_ptr<FakeStorage> storage = std::make_shared<FakeStorage>();

private:
    std::shared_ptr<trim_editor::VideoThumbnail> m_thumbnails;
};

} // namespace vandrel::test_support
