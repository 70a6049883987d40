/*
 * Builds the application's folder paths under the writable documents location and creates the temp
 * folder on demand; failures throw std::runtime_error instead of returning an empty path.
 */
#include "app/services/utility/path_utils.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace vandrel::services {

QString PathUtils::getAppDirectory()
{
    const auto documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        throw std::runtime_error("the documents folder is unknown");
    }
    return QDir(documents).filePath(QStringLiteral("VandrelCapture"));
}

QString PathUtils::getTempDirectory()
{
    const auto path = QDir(getAppDirectory()).filePath(QStringLiteral("temp"));
    // The app folder itself is never created here; mkpath creates it as a parent of temp when it
    // is missing.
    if (!QDir(path).exists() && !QDir().mkpath(path)) {
        throw std::runtime_error("cannot create the folder " + path.toStdString());
    }
    return path;
}

} // namespace vandrel::services
