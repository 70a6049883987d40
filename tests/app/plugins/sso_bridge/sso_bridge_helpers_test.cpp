/*
 * Unit tests for the sso bridge's pure helpers: URL classification and parameter reading, relay
 * page token extraction, state and code challenge values, the OpenID discovery, credential,
 * provider and ID token models, and title bar argument parsing. Each test calls static functions
 * directly with literal inputs, so none needs an engine or a web view.
 */
#include "app/plugins/sso_bridge/crypto_helper.h"
#include "app/plugins/sso_bridge/id_token_claims.h"
#include "app/plugins/sso_bridge/open_id_configuration.h"
#include "app/plugins/sso_bridge/open_id_credential.h"
#include "app/plugins/sso_bridge/open_id_provider.h"
#include "app/plugins/sso_bridge/relay_page.h"
#include "app/plugins/sso_bridge/sso_bridge_urls.h"
#include "app/plugins/sso_bridge/sso_bridge_utils.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace vandrel::app_plugins;
using Kind = SsoBridgeUrls::Kind;

// classify compares scheme, host (ignoring case), port and path against the redirect. For relay
// pages it requires https on the domain or one of its subdomains, loaded in the main frame.
TEST(SsoBridgeUrlsTest, TellsTheRedirectFromLookAlikesAndRelayPagesFromForeignOnes)
{
    const QUrl redirect(QStringLiteral("https://auth.vandrel.example/__/auth/handler"));
    const QString domain = QStringLiteral("authing.cn");
    struct Case {
        const char* url;
        bool mainFrame;
        Kind expected;
    };
    // A host that merely begins with the redirect's host is other. The right host with a path that
    // only starts with the handler path is lookAlikeRedirect. An explicit default port 443 still
    // counts as the redirect. Relay URLs in a sub-frame, over http, or on a host that only
    // contains the domain text are foreignRelay.
    const Case cases[] = {
        { "https://auth.vandrel.example/__/auth/handler?code=c&state=s", true, Kind::redirect },
        { "https://AUTH.vandrel.example:443/__/auth/handler#id_token=t", true, Kind::redirect },
        { "https://auth.vandrel.example.evil.example/__/auth/handler?code=c", true, Kind::other },
        { "https://auth.vandrel.example/__/auth/handler.evil/?code=c", true, Kind::lookAlikeRedirect },
        { "http://auth.vandrel.example/__/auth/handler?code=c", true, Kind::other },
        { "https://auth.vandrel.example:8443/__/auth/handler?code=c", true, Kind::other },
        { "https://auth.vandrel.example/__/auth/other?code=c", true, Kind::other },
        { "https://tenant.authing.cn/interaction/federation/relayLoginState", true, Kind::relay },
        { "https://authing.cn/interaction/federation/relayLoginState?x=1", true, Kind::relay },
        { "https://tenant.authing.cn/interaction/federation/relayLoginState", false, Kind::foreignRelay },
        { "http://tenant.authing.cn/interaction/federation/relayLoginState", true, Kind::foreignRelay },
        { "https://evilauthing.cn/interaction/federation/relayLoginState", true, Kind::foreignRelay },
        { "https://authing.cn.evil.example/interaction/federation/relayLoginState", true, Kind::foreignRelay },
        { "https://tenant.authing.cn/login", true, Kind::other },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SsoBridgeUrls::classify(QUrl(QString::fromLatin1(c.url)), c.mainFrame, redirect, domain), c.expected)
            << c.url;
    }
    // The prefix a text test would take for the redirect: "https://host" against "https://host.evil.example".
    const QUrl bare(QStringLiteral("https://auth.vandrel.example"));
    // With a bare origin as the redirect, the longer host is lookAlikeRedirect rather than other,
    // since a plain text prefix match would accept it.
    EXPECT_EQ(SsoBridgeUrls::classify(
                  QUrl(QStringLiteral("https://auth.vandrel.example.evil.example/?code=c")), true, bare, domain),
        Kind::lookAlikeRedirect);
    EXPECT_EQ(SsoBridgeUrls::classify(QUrl(QStringLiteral("https://auth.vandrel.example/?code=c")), true, bare, domain),
        Kind::redirect);
    // On loopback the relay may be plain http (the local stand-in of the identity service).
    EXPECT_EQ(SsoBridgeUrls::classify(
                  QUrl(QStringLiteral("http://127.0.0.1:4000/authing/interaction/federation/relayLoginState?t=1")),
                  true, redirect, QStringLiteral("127.0.0.1")),
        Kind::relay);
}

TEST(SsoBridgeUrlsTest, ReadsParametersFromQueryAndFragmentAndDropsOnlyTheFirstFormPost)
{
    // Query and fragment are read together. When both carry state, the query's value is returned,
    // and %2B decodes to a plus sign.
    const auto parameters = SsoBridgeUrls::redirectParameters(
        QUrl(QStringLiteral("https://h/cb?state=s%2B1#id_token=a.b.c&state=other")));
    EXPECT_EQ(parameters.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), QStringLiteral("s+1"));
    EXPECT_EQ(parameters.queryItemValue(QStringLiteral("id_token"), QUrl::FullyDecoded), QStringLiteral("a.b.c"));

    // Only the first response_mode=form_post pair is removed; the later duplicate and the other
    // parameters keep their order.
    EXPECT_EQ(SsoBridgeUrls::withoutFormPost(QStringLiteral(
                  "https://p/auth?client_id=c&response_mode=form_post&state=s&response_mode=form_post&nonce=n")),
        QStringLiteral("https://p/auth?client_id=c&state=s&response_mode=form_post&nonce=n"));
    // Spaces become plus signs, and reserved characters are percent-encoded as in form bodies.
    EXPECT_EQ(
        SsoBridgeUrls::formEncode(QStringLiteral("openid profile email")), QStringLiteral("openid+profile+email"));
    EXPECT_EQ(
        SsoBridgeUrls::formEncode(QStringLiteral("http://h/a?b=c")), QStringLiteral("http%3A%2F%2Fh%2Fa%3Fb%3Dc"));
}

// The token sits in a postMessage call, either as plain script or inside a JavaScript string with
// its quotes and backslashes escaped.
TEST(RelayPageTest, ReadsTheTokenFromPlainAndEscapedMessages)
{
    const QString plain
        = QStringLiteral(R"(<p>x</p><script>window.opener.postMessage({"code":200,"data":{"token":"T1",)"
                         R"("thirdPartyIdentity":{"accessToken":"A1"}}}, "*")</script>)");
    auto credential = RelayPage::credentialFrom(plain);
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->idToken, QStringLiteral("T1"));
    EXPECT_EQ(credential->accessToken, QStringLiteral("A1"));

    const QString escaped = QStringLiteral(
        R"x(<script>var r = "postMessage({\"code\":200,\"data\":{\"token\":\"T\\\\2\",\"name\":\"a\\\"b\"}}, \"*\")";</script>)x");
    credential = RelayPage::credentialFrom(escaped);
    ASSERT_TRUE(credential);
    // unescapeOnce halves the four backslashes before 2 to two, and JSON parsing then turns those
    // into the single backslash expected.
    EXPECT_EQ(credential->idToken, QStringLiteral("T\\2"));
    // The message has no thirdPartyIdentity, so there is no access token.
    EXPECT_FALSE(credential->accessToken);

    // Rejected inputs: no message, a non-200 code, an empty token, a non-string token, and a
    // payload that is not JSON.
    for (const char* body : {
             "<p>no message</p>",
             R"(postMessage({"code":401,"message":"expired"}, "*"))",
             R"(postMessage({"code":200,"data":{"token":""}}, "*"))",
             R"(postMessage({"code":200,"data":{"token":42}}, "*"))",
             R"(postMessage({not json}, "*"))",
         }) {
        EXPECT_FALSE(RelayPage::credentialFrom(QString::fromUtf8(body))) << body;
    }
    // A single left-to-right pass turns each backslash pair into one backslash and each escaped
    // quote into a quote. So backslash, backslash, backslash, quote yields backslash, quote.
    EXPECT_EQ(RelayPage::unescapeOnce(QStringLiteral(R"(a\"b\\c\\\"d\\\\e)")), QStringLiteral(R"(a"b\c\"d\\e)"));
}

TEST(CryptoHelperTest, StatesAreFreshBase64UrlValuesAndTheChallengeIsS256)
{
    // Twenty-two unpadded base64url characters are what 16 bytes encode to.
    static const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{22}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString state = CryptoHelper::createState();
        EXPECT_TRUE(base64Url.match(state).hasMatch()) << state.toStdString();
        seen.insert(state);
    }
    // All 50 states differ.
    EXPECT_EQ(seen.size(), 50);
    // base64url(SHA-256(verifier)) without padding, worked out independently.
    EXPECT_EQ(CryptoHelper::codeChallengeS256(QStringLiteral("dBjftJeZ4CVP-mJ0kzJASEI8jQq0h5EWq7qMWSX1gFM")),
        QStringLiteral("9ub2npQEuTElrKgR9_Gh7Y1kudNXSxeKHheupZ7Wi9g"));
    // Forty-three characters is what 32 bytes give in unpadded base64url.
    EXPECT_EQ(CryptoHelper::createCodeVerifier().size(), 43);
}

TEST(OpenIdModelTest, DecodesDiscoveryTokenAnswersAndClaimsAndKeepsSecretsOutOfTheirText)
{
    // A document with the issuer and both endpoints decodes. An absent scopes_supported stays
    // unset rather than defaulting to a list.
    const auto configuration = OpenIdConfiguration::fromJson(
        R"({"issuer":"https://p","authorization_endpoint":"https://p/auth","token_endpoint":"https://p/token",)"
        R"("response_types_supported":["code"],"code_challenge_methods_supported":["S256"]})");
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->tokenEndpoint, QStringLiteral("https://p/token"));
    EXPECT_FALSE(configuration->scopesSupported);
    EXPECT_TRUE(configuration->codeChallengeMethodsSupported.contains(QStringLiteral("S256")));
    // Without an issuer and a token endpoint, decoding yields nothing.
    EXPECT_FALSE(OpenIdConfiguration::fromJson(R"({"authorization_endpoint":"https://p/auth"})"));

    // A token answer without an id_token is rejected.
    EXPECT_FALSE(OpenIdCredential::fromJson(R"({"access_token":"a"})"));
    const auto credential = OpenIdCredential::fromJson(R"({"id_token":"secret-id","access_token":"secret-access"})");
    ASSERT_TRUE(credential);
    // The credential's and the provider's text forms must not contain the token values or the
    // client secret.
    EXPECT_FALSE(credential->toString().contains(QStringLiteral("secret")));
    const OpenIdProvider provider { OpenIdGrantType::code, QStringLiteral("https://p"), QStringLiteral("client"),
        QStringLiteral("s3cr3t") };
    EXPECT_FALSE(provider.toString().contains(QStringLiteral("s3cr3t")));

    // {"iss":"https://p","aud":["a","b"],"exp":2000000000,"nonce":"n"}
    const QString payload
        = QString::fromLatin1(QByteArray(R"({"iss":"https://p","aud":["a","b"],"exp":2000000000,"nonce":"n"})")
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // Only the middle segment is decoded, so the header and signature here are arbitrary text. A
    // string without dot-separated parts yields nothing.
    const auto claims = IdTokenClaims::decode(QStringLiteral("h.") + payload + QStringLiteral(".s"));
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->issuer, QStringLiteral("https://p"));
    // An array aud is read as a list of audiences.
    EXPECT_EQ(claims->audience, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(claims->expiresAt, 2000000000);
    EXPECT_EQ(claims->nonce, QStringLiteral("n"));
    EXPECT_FALSE(IdTokenClaims::decode(QStringLiteral("not-a-jwt")));
}

TEST(SsoBridgeUtilsTest, OnlyAnIntegerIdMakesATitleBarRun)
{
    // No arguments, or a non-integer id, do not start the title bar. A non-integer third argument
    // leaves the inset at 0.
    EXPECT_FALSE(SsoBridgeUtils::runDesktopWebViewTitleBarWidget({}));
    EXPECT_FALSE(SsoBridgeUtils::runDesktopWebViewTitleBarWidget({ QStringLiteral("web_view_title_bar"), "x" }));
    const auto run = SsoBridgeUtils::parseTitleBarArguments({ QStringLiteral("web_view_title_bar"), "7", "y" });
    ASSERT_TRUE(run);
    EXPECT_EQ(run->webViewId, 7);
    EXPECT_EQ(run->titleBarInset, 0);
}
