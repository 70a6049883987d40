#pragma once

#include "app/services/model/update_progress.h"
#include "app/services/utility/value_notifier.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace vandrel::platform {
class UrlLauncher;
}

namespace vandrel::screens {

// The progress of one update run, redrawn on every change of its notifier: preparing, the download's
// percentage, opening the archive, or an error with the manual download address and Retry.
class UpdateProgressDialog {
public:
    using Notifier = services::ValueNotifier<services::UpdateProgress>;

    UpdateProgressDialog(QWidget* context, std::shared_ptr<Notifier> notifier, std::function<void()> retry,
        std::shared_ptr<platform::UrlLauncher> urlLauncher);

    // Opens the dialog; only its Retry button closes it, after which the retry callback runs.
    QCoro::Task<> show() const;

    // The download's share in whole percent: 0 while the size is unknown or nothing has arrived.
    static int percentOf(const services::UpdateProgress& progress);
    static QString titleOf(const services::UpdateProgress& progress);

private:
    QPointer<QWidget> m_context;
    std::shared_ptr<Notifier> m_notifier;
    std::function<void()> m_retry;
    std::shared_ptr<platform::UrlLauncher> m_urlLauncher;
};

} // namespace vandrel::screens
