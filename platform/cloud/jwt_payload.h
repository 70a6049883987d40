#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace vandrel::platform::cloud {

class JwtFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The claims of a JSON Web Token, read without checking the signature: the client only needs to
// know what the identity service told it (who, until when); the services that accept the token
// check it.
class JwtPayload {
public:
    // Throws JwtFormatError when the text is not three dot-separated parts with a JSON object in the
    // middle. The message never repeats the token.
    static JwtPayload decode(const QString& token);

    // In the order the token lists them.
    const nlohmann::ordered_json& claims() const { return m_claims; }
    // The "exp" claim; throws JwtFormatError when it is missing or not a number.
    QDateTime expiry() const;
    // A text claim, or empty text.
    QString text(const char* claim) const;

private:
    nlohmann::ordered_json m_claims;
};

} // namespace vandrel::platform::cloud
