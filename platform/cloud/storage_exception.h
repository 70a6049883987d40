#pragma once

#include <QString>

#include <stdexcept>

namespace vandrel::platform::cloud {

// A failure of the storage protocol with the client SDKs' code ("unauthorized", "object-not-found",
// "canceled", "unknown", ...). The text carries the status and the code, never a token.
class StorageException : public std::runtime_error {
public:
    StorageException(QString code, const QString& reason)
        : std::runtime_error(QStringLiteral("[firebase_storage/%1] %2").arg(code, reason).toStdString())
        , m_code(std::move(code))
    {
    }
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

} // namespace vandrel::platform::cloud
