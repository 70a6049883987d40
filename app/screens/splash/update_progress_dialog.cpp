/*
 * Builds and shows the update progress popup. show() creates an UpdateProgressBox, fills it with
 * the notifier's current value and keeps it in step through a notifier listener. It then pushes
 * the box as a popup route and waits. The box's Retry pops that route, which resumes show();
 * show() then detaches the listener, disposes the notifier and runs the retry callback. percentOf
 * and titleOf work only on the one UpdateProgress value they are given.
 */
#include "app/screens/splash/update_progress_dialog.h"

#include "app/screens/splash/update_progress_box.h"
#include "app/services/localization/localization.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/url_launcher/url_launcher.h"

#include <QUrl>

#include <cmath>

namespace vandrel::screens {

using services::UpdateProgress;
using services::UpdateStatus;

UpdateProgressDialog::UpdateProgressDialog(QWidget* context, std::shared_ptr<Notifier> notifier,
    std::function<void()> retry, std::shared_ptr<platform::UrlLauncher> urlLauncher)
    : m_context(context)
    , m_notifier(std::move(notifier))
    , m_retry(std::move(retry))
    , m_urlLauncher(std::move(urlLauncher))
{
}

int UpdateProgressDialog::percentOf(const UpdateProgress& progress)
{
    // Only the download step has a percentage, and total below 1 would divide by zero, so each of
    // these cases shows 0.
    if (progress.status != UpdateStatus::downloadFile || progress.total < 1 || progress.received <= 0) {
        return 0;
    }
    // lround rounds half away from zero: 512 of 2048 gives 25, 1 of 3 gives 33.33 and so 33, and 2
    // of 3 gives 66.67 and so 67.
    return int(std::lround(double(progress.received) / double(progress.total) * 100.0));
}

QString UpdateProgressDialog::titleOf(const UpdateProgress& progress)
{
    if (progress.status == UpdateStatus::error) {
        // An error status that has no error object still gets a title, "Error 0".
        return QStringLiteral("Error ") + QString::number(progress.error ? progress.error->code : 0);
    }
    return QStringLiteral("Vandrel Capture ") + services::translate(QStringLiteral("update_progress_dialog__title"));
}

QCoro::Task<> UpdateProgressDialog::show() const
{
    // m_context is a QPointer, so a deleted context reads as null here and the root navigator is
    // used instead.
    auto* navigator = m_context != nullptr ? engine::Navigator::of(m_context) : nullptr;
    if (navigator == nullptr) {
        navigator = engine::Navigator::root();
    }
    if (navigator == nullptr) {
        // With no navigator at all, nothing is shown and the retry callback never runs.
        co_return;
    }
    // The notifier and the retry callback are kept as coroutine locals, so the code after the
    // await does not reach through this object.
    auto notifier = m_notifier;
    auto* box = new UpdateProgressBox;
    box->showProgress(notifier->value());
    // The box is held by QPointer, so a report that arrives after the box is destroyed does
    // nothing.
    const auto listener = notifier->addListener([box = QPointer(box), notifier] {
        if (box != nullptr) {
            box->showProgress(notifier->value());
        }
    });
    box->onRetry = [navigator = QPointer(navigator), box] {
        if (navigator != nullptr) {
            // Popping with true completes the awaited push below, which resumes show().
            navigator->popRoute(box, true);
        }
    };
    box->onOpenUrl = [launcher = m_urlLauncher](const QString& url) {
        if (launcher) {
            launcher->launchUrl(QUrl(url));
        }
    };

    engine::RouteOptions options;
    options.kind = engine::RouteKind::popup;
    // An empty handler refuses the back key, so only Retry can close the popup.
    options.onBackRefused = [] {};
    const auto retry = m_retry;
    co_await navigator->push<bool>(box, std::move(options));
    // The run behind this dialog has ended; a late report must not reach a box that is gone.
    notifier->removeListener(listener);
    notifier->dispose();
    if (retry) {
        retry();
    }
}

} // namespace vandrel::screens
