/*
 * Finds the sign-in message in the relay page's body and turns its data.token into a credential,
 * first undoing one level of backslash escaping when the JSON sits inside a script string.
 */
#include "app/plugins/sso_bridge/relay_page.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vandrel::app_plugins {

QString RelayPage::unescapeOnce(const QString& text)
{
    // Each match is a run of n backslashes plus one more, and n/2 + n%2 backslashes are kept. So
    // three backslashes before a quote (n=2) become one backslash and the quote, and a lone
    // backslash before a quote (n=0) leaves just the quote.
    static const QRegularExpression run(QStringLiteral(R"((\\*)\\)"));
    QString out;
    qsizetype from = 0;
    auto matches = run.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        out += text.mid(from, match.capturedStart() - from);
        const qsizetype count = match.capturedLength(1);
        out += QString(count / 2 + count % 2, QLatin1Char('\\'));
        from = match.capturedEnd();
    }
    out += text.mid(from);
    return out;
}

std::optional<OpenIdCredential> RelayPage::credentialFrom(const QString& body)
{
    // The greedy .+ reaches the last '}' before , "*") on the line, so nested objects stay whole;
    // the optional backslashes also accept the target when it is escaped.
    static const QRegularExpression message(QStringLiteral(R"(postMessage\((\{.+\}), \\?"\*\\?"\))"));
    const auto match = message.match(body);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QString json = match.captured(1);
    // Only JSON that starts with an escaped quote is unescaped; plain JSON would otherwise lose
    // its own escapes.
    if (json.startsWith(QStringLiteral("{\\"))) {
        json = unescapeOnce(json);
    }
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    const QJsonValue token = data.toObject().value(QStringLiteral("token"));
    if (!data.isObject() || !token.isString() || token.toString().isEmpty()) {
        return std::nullopt;
    }
    OpenIdCredential credential;
    credential.idToken = token.toString();
    const QJsonValue access
        = data.toObject().value(QStringLiteral("thirdPartyIdentity")).toObject().value(QStringLiteral("accessToken"));
    if (access.isString()) {
        credential.accessToken = access.toString();
    }
    return credential;
}

} // namespace vandrel::app_plugins
