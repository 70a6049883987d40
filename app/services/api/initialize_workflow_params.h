#pragma once

#include <QString>

namespace vandrel::services {

// What the workflow-creation call sends; named fields, since every one is a text of its own.
struct InitializeWorkflowParams {
    bool enableAIToolkit = false;
    // The workspace id.
    QString group;
    // The computer name.
    QString hardware;
    QString languageCode;
    QString organization;
    // "windows " + the operating-system version.
    QString os;
    // "camera" or "library".
    QString source;
    QString title;
    QString userToken;
    // The application version.
    QString version;
    // The upload URL of the video.
    QString video;
    // The storage address of the upload.
    QString videoGsURL;
};

} // namespace vandrel::services
