/*
 * Checks that a token has three dot-separated parts and parses only the middle part as JSON,
 * keeping the claims in the order the token gives them. The signature part is never examined. The
 * accessors then read single claims from the stored object.
 */
#include "platform/cloud/jwt_payload.h"
#include "platform/cloud/reply_json.h"

#include <QByteArray>
#include <QStringList>

namespace vandrel::platform::cloud {

JwtPayload JwtPayload::decode(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts[1].isEmpty()) {
        throw JwtFormatError("the token is not a JWT");
    }
    // AbortOnBase64DecodingErrors makes a character outside the base64url alphabet fail the decode
    // instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw JwtFormatError("the token's payload is not base64url");
    }
    JwtPayload payload;
    // parseReply gives a discarded value for text that is not JSON or nests too deeply. is_object
    // is false for that value, so both cases end in the error below.
    payload.m_claims = parseReply<nlohmann::ordered_json>(decoded.decoded);
    if (!payload.m_claims.is_object()) {
        throw JwtFormatError("the token's payload is not a JSON object");
    }
    return payload;
}

QDateTime JwtPayload::expiry() const
{
    const auto it = m_claims.find("exp");
    if (it == m_claims.end() || !it->is_number()) {
        throw JwtFormatError("the token has no expiry");
    }
    // get<qint64> truncates a fractional exp, so 100.7 becomes 100 seconds.
    return QDateTime::fromSecsSinceEpoch(it->get<qint64>(), Qt::UTC);
}

QString JwtPayload::text(const char* claim) const
{
    const auto it = m_claims.find(claim);
    if (it == m_claims.end() || !it->is_string()) {
        return {};
    }
    return QString::fromStdString(it->get<std::string>());
}

} // namespace vandrel::platform::cloud
