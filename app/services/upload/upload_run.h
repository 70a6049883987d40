/*
 * Wraps one upload's three callbacks around a shared cancel token and an ended flag. Progress,
 * success and failure reach the caller only while the token is uncancelled. The first success or
 * failure sets the flag, which silences every later call. cancelAction hands the caller a closure
 * that shares ownership, so the run stays alive for as long as that closure is kept.
 */
#pragma once

#include "app/services/upload/cloud_filestore.h"
#include "platform/core/cancel_token.h"

#include <memory>

namespace vandrel::services {

// One upload's callbacks behind its cancel flag: each reaches the caller only while the upload is not
// cancelled, and success or failure only once.
class UploadRun {
public:
    UploadRun(CloudFilestore::Success onSuccess, CloudFilestore::Failure onFailure, CloudFilestore::Progress onProgress)
        : m_onSuccess(std::move(onSuccess))
        , m_onFailure(std::move(onFailure))
        , m_onProgress(std::move(onProgress))
    {
    }

    const platform::CancelTokenPtr& token() const { return m_token; }
    bool cancelled() const { return m_token->isCancelled(); }
    void cancel() { m_token->cancel(); }

    void progress(qint64 sent, qint64 total)
    {
        // A total of zero or less is skipped, so the ratio never divides by zero. For example, 512
        // sent of 2048 reports 0.25.
        if (!cancelled() && !m_ended && total > 0 && m_onProgress) {
            m_onProgress(double(sent) / double(total));
        }
    }
    void succeed(QString address, std::optional<QString> storageUri)
    {
        if (!cancelled() && !m_ended) {
            // The flag is set before calling out, so if the callback calls succeed or fail again,
            // that call is ignored.
            m_ended = true;
            if (m_onSuccess) {
                m_onSuccess(std::move(address), std::move(storageUri));
            }
        }
    }
    void fail(QString message)
    {
        if (!cancelled() && !m_ended) {
            // Same order as in succeed: after a failure, no success or progress is passed on.
            m_ended = true;
            if (m_onFailure) {
                m_onFailure(std::move(message));
            }
        }
    }

    // The cancel action handed to the caller.
    static CloudFilestore::Cancel cancelAction(const std::shared_ptr<UploadRun>& run)
    {
        // The closure holds the shared pointer, so cancelling still works after the uploader has
        // dropped its own reference.
        return [run] { run->cancel(); };
    }

private:
    CloudFilestore::Success m_onSuccess;
    CloudFilestore::Failure m_onFailure;
    CloudFilestore::Progress m_onProgress;
    platform::CancelTokenPtr m_token = std::make_shared<platform::CancelToken>();
    bool m_ended = false;
};

} // namespace vandrel::services
