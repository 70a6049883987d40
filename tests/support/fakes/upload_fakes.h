/*
 * Fakes for the upload flow whose work the test finishes by hand. Media processing and cloud
 * uploads only record each call, with its callbacks and a shared cancelled flag, and return a
 * cancel action that sets the flag. The test later drives progress, success or failure through the
 * recorded entry. Workflow creation and token refresh can be held open and later released by the
 * test, or by the fake's destructor, which resolves any held request with an empty or failed
 * outcome. The logger and profile repository are plain recorders.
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
    // Every report is kept with its message and type, and the call always succeeds.
    QCoro::Task<std::optional<bool>> addErrorLog(
        std::optional<QString> message, services::CloudLoggerErrorType type) override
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
    // One recorded operation. Only the callbacks that match its kind are set: a probe has onProbed
    // and onFailure, a transcode has onProgress, onTranscoded and onFailure.
    struct Call {
        QString video;
        double duration = 0;
        std::function<void(double)> onProgress;
        std::function<void(double)> onProbed;
        std::function<void(QString)> onTranscoded;
        FailureCallback onFailure;
        // Shared with the cancel action, and copied along with the Call, so every copy sees a
        // cancel made through that action.
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

        // Each helper checks the flag first, so after cancel nothing reaches the code under test.
        // Calling a helper whose callback is unset, such as succeedTranscode on a probe entry,
        // invokes an empty std::function and throws.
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

    services::CancelAction probeDuration(
        QString videoPath, std::function<void(double seconds)> onSuccess, FailureCallback onFailure) override
    {
        Call call;
        call.video = videoPath;
        call.onProbed = std::move(onSuccess);
        call.onFailure = std::move(onFailure);
        probes.push_back(call);
        // The lambda captures the shared flag by value, so it remains valid after `probes`
        // reallocates or the entry is removed.
        return [cancelled = call.cancelled] { *cancelled = true; };
    }

    services::CancelAction transcodeVideo(QString videoPath, double durationSeconds,
        std::function<void(double fraction)> onProgress, std::function<void(QString outputPath)> onSuccess,
        FailureCallback onFailure) override
    {
        Call call;
        call.video = videoPath;
        call.duration = durationSeconds;
        call.onProgress = std::move(onProgress);
        call.onTranscoded = std::move(onSuccess);
        call.onFailure = std::move(onFailure);
        // Transcode entries also keep the duration they were given, so tests can check what the
        // prober reported was passed on.
        transcodes.push_back(call);
        return [cancelled = call.cancelled] { *cancelled = true; };
    }

    std::vector<Call> probes;
    std::vector<Call> transcodes;
};

} // namespace vandrel::test_support

#include "app/services/api/workflow_api.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/upload/cloud_filestore.h"
#include "app/services/utility/completion.h"
#include "tests/support/fakes/fake_auth_handler.h"

namespace vandrel::test_support {

// Uploads the test finishes; nothing is reported after cancel.
class FakeCloudFilestore : public services::CloudFilestore {
public:
    struct Call {
        QString organization;
        QString path;
        Success onSuccess;
        Failure onFailure;
        Progress onProgress;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    // Records the call with its callbacks; the test calls them directly from `calls`.
    Cancel uploadVideo(
        QString organizationId, QString filePath, Success onSuccess, Failure onFailure, Progress onProgress) override
    {
        calls.push_back(
            { organizationId, filePath, std::move(onSuccess), std::move(onFailure), std::move(onProgress) });
        // The cancel action shares the flag of the entry just stored, not a reference to the
        // vector element, so later push_backs do not invalidate it. Nothing here stops a test from
        // calling the callbacks after cancel; the test must check `cancelled`.
        return [cancelled = calls.back().cancelled] { *cancelled = true; };
    }
    std::vector<Call> calls;
};

// A request held open when the fake goes away ends without a workflow.
class FakeWorkflowApi : public services::WorkflowApi {
public:
    // A request still held when the fake is destroyed is resolved with no workflow, so the
    // awaiting coroutine ends instead of staying suspended.
    ~FakeWorkflowApi() override
    {
        if (m_release) {
            release(std::nullopt);
        }
    }
    // Every request is recorded. When not held, answer is returned at once; the default answer is
    // a workflow id.
    QCoro::Task<std::optional<QString>> initializeWorkflow(services::InitializeWorkflowParams params) override
    {
        requests.push_back(params);
        if (!hold) {
            co_return answer;
        }
        services::Completion<std::optional<QString>> result;
        // Only one resolver is kept, so a second held request replaces the first, and only the
        // latest one can be released.
        m_release = result.resolver();
        co_return co_await result;
    }
    // std::exchange empties m_release before the call, so the destructor does not resolve the same
    // request again.
    void release(std::optional<QString> id) { std::exchange(m_release, {})(id); }

    std::vector<services::InitializeWorkflowParams> requests;
    std::optional<QString> answer = QStringLiteral("wf-1");
    bool hold = false;

private:
    std::function<void(std::optional<QString>)> m_release;
};

class FakeProfileRepository : public services::ProfileRepository {
public:
    // Reports success without loading a user; a test sets `current` to make the repository
    // initialized.
    QCoro::Task<bool> initialize() override { co_return true; }
    QCoro::Task<void> dispose() override
    {
        current.reset();
        co_return;
    }
    // Initialized exactly when a user is present, so dispose also makes it uninitialized.
    bool isInitialized() const override { return current.has_value(); }
    std::optional<services::VandrelUser> user() const override { return current; }
    bool isHighLoadUploadEnable() const override { return false; }
    bool isSaveGalleryEnable() const override { return true; }
    bool isNewVideoEditorEnable() const override { return true; }
    QCoro::Task<bool> setHighLoadUploadEnable(bool) override { co_return true; }
    QCoro::Task<bool> setNewVideoEditorEnable(bool) override { co_return true; }

    std::optional<services::VandrelUser> current;
};

// A session whose token refresh can be held open by the test; one still held when the fake goes
// away fails.
class HeldRefreshAuthHandler : public FakeAuthHandler {
public:
    // A refresh still held at destruction resolves false, so its awaiter gets a failed refresh
    // instead of hanging.
    ~HeldRefreshAuthHandler() override
    {
        if (m_release) {
            std::exchange(m_release, {})(false);
        }
    }
    // Every call is counted. When not held it returns the base's signedIn at once; when held it
    // suspends until release or destruction.
    QCoro::Task<bool> refreshAuth() override
    {
        ++refreshCount;
        if (!hold) {
            co_return signedIn;
        }
        services::Completion<bool> done;
        m_release = done.resolver();
        co_return co_await done;
    }
    // Resolves the held refresh as successful. Like FakeWorkflowApi, only the latest held refresh
    // is kept.
    void release() { std::exchange(m_release, {})(true); }
    bool hold = false;

private:
    std::function<void(bool)> m_release;
};

} // namespace vandrel::test_support
