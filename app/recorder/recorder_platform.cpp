/*
 * Holds the process-wide RecorderPlatform in an optional slot that standard fills on first use.
 * The standard set is a camera writing into the camera folder, a sysfs battery, the documents
 * free-space query and the system clock. setCurrent replaces the set for all later current calls.
 */
#include "app/recorder/recorder_platform.h"

#include "app/plugins/storage_utility/storage_utility_platform.h"
#include "app/recorder/path_utils.h"
#include "platform/plugins/battery/sysfs_battery.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <optional>

namespace vandrel::recorder {

namespace {

Q_LOGGING_CATEGORY(lcRecorderPlatform, "vandrel.recorder")

std::optional<RecorderPlatform>& slot()
{
    static std::optional<RecorderPlatform> platform;
    return platform;
}

} // namespace

RecorderPlatform& RecorderPlatform::current()
{
    auto& platform = slot();
    if (!platform) {
        // Built only when first asked for, so a test that calls setCurrent beforehand never
        // creates the real camera or battery.
        platform = standard();
    }
    return *platform;
}

void RecorderPlatform::setCurrent(RecorderPlatform platform)
{
    slot() = std::move(platform);
}

RecorderPlatform RecorderPlatform::standard()
{
    // Stays empty, and is passed to the camera that way, when the camera folder cannot be made.
    QString cameraFolder;
    try {
        cameraFolder = PathUtils::getCameraDirectory();
    } catch (const std::exception& error) {
        // The camera then refuses to record, and the recorder says so.
        qCWarning(lcRecorderPlatform) << "no folder for the camera's recordings:" << error.what();
    }
    return RecorderPlatform { platform::Camera::create(cameraFolder), std::make_shared<platform::SysfsBattery>(),
        &RecorderPlatform::documentsFreeBytes, std::make_shared<services::SystemClock>() };
}

QCoro::Task<qint64> RecorderPlatform::documentsFreeBytes()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) {
        // Falls back to the home folder when the documents location is unknown.
        folder = QDir::homePath();
    }
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Climbs to the nearest existing ancestor: a missing D:/data/docs/x becomes D:/data/docs when
    // that folder exists.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // At the root, path() returns the same path, so the loop stops there even if the root is
        // not a directory.
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    co_return co_await app_plugins::StorageUtilityPlatform::instance().getFreeBytes(folder);
}

} // namespace vandrel::recorder
