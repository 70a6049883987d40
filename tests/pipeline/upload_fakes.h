/*
 * Test doubles for the upload pipeline's logger and media processor. FakeCloudLogger keeps each
 * error report in order and always reports success. FakeMediaProcessor starts no work: each probe
 * or transcode request is recorded as a Call holding its callbacks, and the test later drives it
 * through succeedProbe, succeedTranscode, progress or fail. Each Call shares a cancellation flag
 * with the CancelAction returned to the caller, so once that action runs, the Call's callbacks are
 * no longer invoked.
 */
#pragma once

#include "app/services/logger/cloud_logger.h"
#include "app/services/media/media_processor.h"

#include <QCoroTimer>

#include <memory>
#include <vector>

namespace vandrel::test_support {

// Records every error report.
class FakeCloudLogger : public services::CloudLogger {
public:
    QCoro::Task<std::optional<bool>> addErrorLog(std::optional<QString> message,
                                                 services::CloudLoggerErrorType type) override
    {
        reports.emplace_back(message, type);
        co_return true;
    }
    std::vector<std::pair<std::optional<QString>, services::CloudLoggerErrorType>> reports;
};

// A media processor whose operations the test finishes; callbacks are dropped after cancel, the
// way the real one behaves.
class FakeMediaProcessor : public services::MediaProcessor {
public:
    struct Call {
        QString video;
        double duration = 0;
        std::function<void(double)> onProgress;
        std::function<void(double)> onProbed;
        std::function<void(QString)> onTranscoded;
        FailureCallback onFailure;
        // A shared_ptr, so the copy stored in probes or transcodes and the cancel lambda all see
        // the same flag after the local Call is gone.
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

        // Only meaningful on a Call from probes; on a transcode Call onProbed is empty, and
        // calling an empty std::function throws bad_function_call.
        void succeedProbe(double seconds) const
        {
            if (!*cancelled) {
                onProbed(seconds);
            }
        }
        void succeedTranscode(const QString& path) const
        {
            if (!*cancelled) {
                onTranscoded(path);
            }
        }
        void progress(double fraction) const
        {
            if (!*cancelled) {
                onProgress(fraction);
            }
        }
        void fail(std::optional<QString> message) const
        {
            if (!*cancelled) {
                onFailure(message);
            }
        }
    };

    services::CancelAction probeDuration(QString videoPath, std::function<void(double seconds)> onSuccess,
                                         FailureCallback onFailure) override
    {
        Call call;
        call.video = videoPath;
        call.onProbed = std::move(onSuccess);
        call.onFailure = std::move(onFailure);
        probes.push_back(call);
        // The action only sets the flag; the recorded Call stays in probes, so tests can still
        // inspect it.
        return [cancelled = call.cancelled] { *cancelled = true; };
    }

    services::CancelAction transcodeVideo(QString videoPath, double durationSeconds,
                                          std::function<void(double fraction)> onProgress,
                                          std::function<void(QString outputPath)> onSuccess,
                                          FailureCallback onFailure) override
    {
        Call call;
        call.video = videoPath;
        call.duration = durationSeconds;
        call.onProgress = std::move(onProgress);
        call.onTranscoded = std::move(onSuccess);
        call.onFailure = std::move(onFailure);
        transcodes.push_back(call);
        return [cancelled = call.cancelled] { *cancelled = true; };
    }

    std::vector<Call> probes;
    std::vector<Call> transcodes;
};

} // namespace vandrel::test_support
