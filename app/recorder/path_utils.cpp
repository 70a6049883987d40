/*
 * Builds each recorder folder as a subfolder of VandrelCapture under the documents location, calls
 * mkpath on it every time, and returns the path with native separators.
 */
#include "app/recorder/path_utils.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace vandrel::recorder {

namespace {

QString folder(const QString& name)
{
    const auto documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Throwing here keeps the folders from being placed at "/VandrelCapture" when no documents
    // location is known.
    if (documents.isEmpty()) {
        throw std::runtime_error("the documents folder is unknown");
    }
    const QString path = QDir::cleanPath(documents + QStringLiteral("/VandrelCapture/") + name);
    // mkpath also returns true for a folder that already exists, so only a failed creation throws.
    if (!QDir().mkpath(path)) {
        throw std::runtime_error("cannot create the folder " + path.toStdString());
    }
    return QDir::toNativeSeparators(path);
}

} // namespace

QString PathUtils::getTempDirectory()
{
    return folder(QStringLiteral("rec_temp"));
}

QString PathUtils::getCameraDirectory()
{
    return folder(QStringLiteral("rec_camera"));
}

QString PathUtils::getGalleryDirectory()
{
    return folder(QStringLiteral("gallery"));
}

QString PathUtils::getResultDirectory()
{
    return folder(QStringLiteral("result"));
}

} // namespace vandrel::recorder
