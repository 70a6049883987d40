#pragma once

#include <QString>

#include <stdexcept>

namespace vandrel::platform::cloud {

// A failure of the authentication protocol, with the client SDKs' error code ("user-not-found",
// "wrong-password", "invalid-credential", "network-request-failed", ...). The text names the code
// and the service's reason, never a credential.
class FirebaseAuthException : public std::runtime_error {
public:
    FirebaseAuthException(QString code, const QString& reason)
        : std::runtime_error(QStringLiteral("[firebase_auth/%1] %2").arg(code, reason).toStdString())
        , m_code(std::move(code))
    {
    }
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

} // namespace vandrel::platform::cloud
