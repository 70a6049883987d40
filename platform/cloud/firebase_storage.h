#pragma once

#include "platform/cloud/storage_exception.h"
#include "platform/core/cancel_token.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace vandrel::platform::cloud {

class FirebaseApp;

// An object in a bucket.
struct StorageReference {
    QString bucket;
    QString fullPath;
};

// The cloud platform's storage protocol: uploads and download addresses, authorised with the
// signed-in user's ID token.
class FirebaseStorage {
public:
    explicit FirebaseStorage(FirebaseApp& app);

    StorageReference ref(const QString& fullPath) const;

    // Uploads a local file with its content type; progress reports bytes sent of the total. Throws
    // StorageException (code "canceled" after the token was cancelled).
    QCoro::Task<void> putFile(StorageReference reference, QString localPath, QString contentType,
        std::function<void(qint64 sent, qint64 total)> progress, CancelTokenPtr cancel);
    // The object's public address with its first download token. Throws StorageException.
    QCoro::Task<QString> getDownloadURL(StorageReference reference);

private:
    QCoro::Task<QByteArray> authorization();
    QString objectUrl(const StorageReference& reference) const;

    FirebaseApp& m_app;
};

} // namespace vandrel::platform::cloud
