/*
 * Turns each CloudLoggerErrorType into text that is exactly its enumerator's name, for use where
 * the type must be written as a string.
 */
#include "app/services/logger/cloud_logger_error_type.h"

namespace vandrel::services {

QString cloudLoggerErrorTypeName(CloudLoggerErrorType type)
{
    // Each enumerator has its own case returning its name letter for letter, so adding an
    // enumerator without a case here falls through to the empty return.
    switch (type) {
    case CloudLoggerErrorType::probeDuration:
        return QStringLiteral("probeDuration");
    case CloudLoggerErrorType::transcodeVideo:
        return QStringLiteral("transcodeVideo");
    case CloudLoggerErrorType::uploadVideo:
        return QStringLiteral("uploadVideo");
    case CloudLoggerErrorType::createThumbnails:
        return QStringLiteral("createThumbnails");
    case CloudLoggerErrorType::editVideo:
        return QStringLiteral("editVideo");
    case CloudLoggerErrorType::recordVideo:
        return QStringLiteral("recordVideo");
    case CloudLoggerErrorType::ssoImplicitSignInWithCustomToken:
        return QStringLiteral("ssoImplicitSignInWithCustomToken");
    case CloudLoggerErrorType::ssoCodeFlowSignInWithCustomToken:
        return QStringLiteral("ssoCodeFlowSignInWithCustomToken");
    case CloudLoggerErrorType::ssoCodeFlowSignInWithOAuthCridential:
        return QStringLiteral("ssoCodeFlowSignInWithOAuthCridential");
    case CloudLoggerErrorType::ssoAuthingSignInWithUserToken:
        return QStringLiteral("ssoAuthingSignInWithUserToken");
    }
    // An empty string for a value outside the enumeration.
    return {};
}

} // namespace vandrel::services
