/*
 * Builds a unique storage object key for an organisation from a fresh random UUID, and formats the
 * error text for a missing upload file.
 */
#include "app/services/upload/video_object_key.h"

#include <QUuid>

namespace vandrel::services {

QString newVideoObjectKey(const QString& organizationId)
{
    return organizationId + QStringLiteral("/videos/") + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".mp4");
}

QString fileNotExistMessage(const QString& path)
{
    return QStringLiteral("FileSystemException: File not exist, path = '%1'").arg(path);
}

} // namespace vandrel::services
