#pragma once

#include <QString>

namespace vandrel::services {

// What an error report is about; the report's "type" is the member's name.
enum class CloudLoggerErrorType {
    probeDuration,
    transcodeVideo,
    uploadVideo,
    createThumbnails,
    editVideo,
    recordVideo,
    ssoImplicitSignInWithCustomToken,
    ssoCodeFlowSignInWithCustomToken,
    ssoCodeFlowSignInWithOAuthCridential,
    ssoAuthingSignInWithUserToken,
};

QString cloudLoggerErrorTypeName(CloudLoggerErrorType type);

} // namespace vandrel::services
