#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace vandrel::services {
class VideoEntity;
}

namespace vandrel::screens::home_routes {

// The pages home's actions and logout lead to, each behind one function that the rest calls.

// The e-mail login page that a logout ends on; `autoLogout` makes it open with the logged-out notice.
QWidget* makeLoginPage(bool autoLogout);

// Pushes the create page over the context with the videos.
void openCreatePage(QWidget* context, bool isCamera, QList<std::shared_ptr<services::VideoEntity>> videos);

// What the recorder closed with: a recorded file, the recorder's event log when saving failed,
// or neither when the user left it.
struct CameraPageResult {
    std::optional<QString> file;
    std::optional<QString> eventLog;
    // With the event log: the recorder's message of the failure, as its code and its words.
    int failureCode = 0;
    QString failure;
};
// Hands the recorder its gallery flag, then pushes its entry page over the context and awaits it.
QCoro::Task<CameraPageResult> openCameraPage(QWidget* context, bool saveToGallery);

// Whether recordings may be copied into the gallery folder.
QCoro::Task<bool> havePermissionToSaveGallery();

} // namespace vandrel::screens::home_routes
