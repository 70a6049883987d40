/*
 * Offers the same routes as home_routes in the pending namespace, but the create page is a
 * placeholder: a centred title and a back button that pops it. The placeholder carries the camera
 * flag and the videos' file paths as dynamic properties, and it keeps the video entities alive
 * until it is destroyed. Its camera route sorts the recorder's result into a file or an event log
 * only, without the failure code or text.
 */
#include "app/screens/home/pending_routes.h"

#include "app/recorder/camera_page.h"
#include "app/recorder/permission_check.h"
#include "app/recorder/recorder_result.h"
#include "app/recorder/save2gallery.h"
#include "app/screens/login/login_email_page.h"
#include "app/screens/view_common/semantics.h"
#include "app/services/video/video_entity.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens::pending {

namespace {

engine::Navigator* navigatorOf(QWidget* context)
{
    auto* navigator = context != nullptr ? engine::Navigator::of(context) : nullptr;
    return navigator != nullptr ? navigator : engine::Navigator::root();
}

// A plain page with a title and a back button that closes it without a result.
QWidget* placeholderPage(const QString& name, const QString& text)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    // Fills its background with the palette's window colour so the page beneath does not show
    // through.
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    // Stretch 1 gives the label all spare height, leaving the back button at the bottom left.
    layout->addWidget(label, 1);
    auto* back = new QPushButton(QStringLiteral("Back"), page);
    // The semantic label is the page name plus a suffix, e.g. create_setting_page__back_button.
    setSemanticsLabel(back, name + QStringLiteral("__back_button"));
    QObject::connect(back, &QPushButton::clicked, page, [page] {
        // Looked up at click time from the page itself, so it pops the page from whichever
        // navigator it was pushed into.
        if (auto* navigator = engine::Navigator::of(page)) {
            navigator->popRoute(page);
        }
    });
    layout->addWidget(back, 0, Qt::AlignLeft);
    return page;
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
    auto* page = placeholderPage(QStringLiteral("create_setting_page"),
        QStringLiteral("%1 video(s) to create a workflow from").arg(videos.size()));
    page->setProperty("isCamera", isCamera);
    QStringList files;
    for (const auto& video : videos) {
        files << video->file();
    }
    page->setProperty("videoFiles", files);
    // The entities (and the files they own) live as long as the page.
    auto held = std::make_shared<QList<std::shared_ptr<services::VideoEntity>>>(std::move(videos));
    // The lambda does nothing but hold the list; the connection, and with it that reference, goes
    // away once the page is destroyed.
    QObject::connect(page, &QObject::destroyed, [held] {});
    navigator->pushRoute(page);
}

QCoro::Task<CameraPageResult> openCameraPage(QWidget* context, bool saveToGallery)
{
    co_await recorder::Save2Gallery::setIsAutoSave(saveToGallery);
    auto* navigator = navigatorOf(context);
    if (navigator == nullptr) {
        co_return CameraPageResult {};
    }
    const auto result = co_await navigator->push<recorder::RecorderResult>(new recorder::CameraPage);
    CameraPageResult outcome;
    if (result && result->isFile()) {
        outcome.file = result->value();
    } else if (result) {
        // Unlike home_routes, a failed save fills only the event log; failureCode stays 0 and
        // failure stays empty.
        outcome.eventLog = result->value();
    }
    co_return outcome;
}

QCoro::Task<bool> havePermissionToSaveGallery()
{
    co_return co_await recorder::PermissionCheck::havePermissionToSaveGallery();
}

} // namespace vandrel::screens::pending
