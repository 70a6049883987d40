/*
 * Implements home's routes on the platform navigator. Each function finds a navigator from the
 * context widget and falls back to the root one. The camera route first hands the recorder its
 * gallery flag, then pushes the camera page and awaits it. It sorts what the page returned into a
 * recorded file, a failed save with its event log, code and message, or nothing.
 */
#include "app/screens/home/home_routes.h"

#include "app/recorder/camera_page.h"
#include "app/recorder/permission_check.h"
#include "app/recorder/recorder_result.h"
#include "app/recorder/save2gallery.h"
#include "app/screens/create/create_setting_page.h"
#include "app/screens/login/login_email_page.h"
#include "platform/engine/navigation/navigator.h"

namespace vandrel::screens::home_routes {

namespace {

// Prefers the navigator that holds the context; a null context, or one outside any navigator,
// falls back to the root navigator, which may itself be null.
engine::Navigator* navigatorOf(QWidget* context)
{
    auto* navigator = context != nullptr ? engine::Navigator::of(context) : nullptr;
    return navigator != nullptr ? navigator : engine::Navigator::root();
}

} // namespace

QWidget* makeLoginPage(bool autoLogout)
{
    return new LoginEmailPage(std::nullopt, autoLogout);
}

void openCreatePage(QWidget* context, bool isCamera, QList<std::shared_ptr<services::VideoEntity>> videos)
{
    auto* navigator = navigatorOf(context);
    if (navigator == nullptr) {
        return;
    }
    // Completes when the page has gone; nothing here waits for that.
    CreateSettingPage::open(*navigator, std::move(videos), isCamera, CreateSettingState::Services::fromLocator());
}

QCoro::Task<CameraPageResult> openCameraPage(QWidget* context, bool saveToGallery)
{
    // The flag is set before the navigator is checked, so it changes even when no page can be
    // pushed.
    co_await recorder::Save2Gallery::setIsAutoSave(saveToGallery);
    auto* navigator = navigatorOf(context);
    if (navigator == nullptr) {
        co_return CameraPageResult {};
    }
    const auto result = co_await navigator->push<recorder::RecorderResult>(new recorder::CameraPage);
    CameraPageResult outcome;
    // Any result that is not a file is read as a failed save, and its value is the recorder's
    // event log; with no result at all, the outcome keeps its defaults: no file, no log, code 0.
    if (result && result->isFile()) {
        outcome.file = result->value();
    } else if (result) {
        outcome.eventLog = result->value();
        outcome.failureCode = recorder::RecorderResult::kSavingFailedCode;
        outcome.failure = result->failure();
    }
    co_return outcome;
}

QCoro::Task<bool> havePermissionToSaveGallery()
{
    co_return co_await recorder::PermissionCheck::havePermissionToSaveGallery();
}

} // namespace vandrel::screens::home_routes
