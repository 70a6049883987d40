// localcloud's identity emulations: the tokens it issues carry an expiry and are checked for
// signature, kind and expiry; wrong credentials get each protocol's own refusal.

#include "tests/localcloud/localcloud_client.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <regex>

using vandrel::test_support::LocalcloudProcess;
using Json = nlohmann::ordered_json;

namespace {

// Both paths carry the key query parameter. The last call of the first test drops it and gets 403.
const std::string kSignIn = "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=demo-api-key";
const std::string kRefresh = "/securetoken.googleapis.com/v1/token?key=demo-api-key";

// Returns the claims of a JWT: the text between its first and second dot, turned from base64url
// into standard base64, then padded and decoded. On text that is not JSON it returns a discarded
// value instead of throwing, and is_object reports that as false.
Json payloadOf(const std::string& jwt)
{
    const std::size_t first = jwt.find('.');
    std::string part = jwt.substr(first + 1, jwt.find('.', first + 1) - first - 1);
    for (char& c : part) {
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    // Pads to a multiple of four, because the JWT part comes without padding.
    while (part.size() % 4) {
        part.push_back('=');
    }
    std::string decoded(part.size(), '\0');
    // EVP_DecodeBlock writes whole three-byte groups and counts the padding as output. For
    // example, a 22-character part padded to 24 gives 18 bytes, the last two of them zero.
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
        reinterpret_cast<const unsigned char*>(part.data()), static_cast<int>(part.size()));
    // A negative result means the input did not decode. It becomes an empty string, which then
    // fails to parse.
    decoded.resize(static_cast<std::size_t>(std::max(length, 0)));
    // Drops the zero bytes the padding produced, so the parser sees only the JSON text.
    while (!decoded.empty() && decoded.back() == '\0') {
        decoded.pop_back();
    }
    return Json::parse(decoded, nullptr, false);
}

// Encrypts plain with the RSA public key in publicPem using PKCS#1 v1.5 padding, and returns the
// ciphertext through base64.
std::string rsaEncrypt(const std::string& publicPem, const std::string& plain)
{
    BIO* bio = BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    EVP_PKEY_encrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    std::size_t length = 0;
    // The first call, with no output buffer, only reports the size needed. The second writes the
    // ciphertext and sets length to what it actually wrote.
    EVP_PKEY_encrypt(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
    std::string out(length, '\0');
    EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
        reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
    out.resize(length);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return base64(out);
}

class IdentityChecksTest : public ::testing::Test {
protected:
    LocalcloudProcess m_cloud;
    // Members are built in declaration order, so m_cloud exists before m_client is constructed
    // from it.
    LocalcloudClient m_client { m_cloud };
};

TEST_F(IdentityChecksTest, PasswordSignInAnswersWithTheProtocolsErrorMessages)
{
    const auto editor = m_cloud.editor();
    const auto sso = m_cloud.ssoUser();
    struct Case {
        const char* name;
        Json body;
        int status;
        const char* message;
    };
    // The e-mail given as a number has only its status checked; every other case also pins the
    // protocol's error message.
    const std::vector<Case> cases = {
        { "wrong password", { { "email", editor.email.toStdString() }, { "password", "nope" } }, 400,
            "INVALID_PASSWORD" },
        { "unknown e-mail", { { "email", "nobody@localcloud.test" }, { "password", "x" } }, 400, "EMAIL_NOT_FOUND" },
        { "account without a password", { { "email", sso.email.toStdString() }, { "password", "x" } }, 400,
            "INVALID_LOGIN_CREDENTIALS" },
        { "missing password", { { "email", editor.email.toStdString() } }, 400, "MISSING_PASSWORD" },
        { "e-mail of the wrong type", { { "email", 42 }, { "password", "x" } }, 400, nullptr },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto reply = m_client.postJson(kSignIn, testCase.body);
        EXPECT_EQ(reply.status, testCase.status);
        if (testCase.message) {
            EXPECT_EQ(reply.json()["error"]["message"], testCase.message);
        }
    }
    // The credentials are correct but the key parameter is missing, so the refusal comes from the
    // missing key, not from the account.
    EXPECT_EQ(m_client
                  .postJson("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
                      { { "email", editor.email.toStdString() }, { "password", editor.password.toStdString() } })
                  .status,
        403)
        << "a call without an API key is refused";
}

TEST_F(IdentityChecksTest, SignedInTokenExpiresAndRefreshesOnlyWithItsRefreshToken)
{
    const auto editor = m_cloud.editor();
    // returnSecureToken asks for the token pair whose ID token and refresh token are used below.
    const auto reply = m_client.postJson(kSignIn,
        { { "email", editor.email.toStdString() }, { "password", editor.password.toStdString() },
            { "returnSecureToken", true } });
    ASSERT_EQ(reply.status, 200) << reply.body;
    const Json session = reply.json();
    // The ID token's claims must carry an integer expiry later than its issue time, and must name
    // the same user as localId.
    const Json claims = payloadOf(session["idToken"].get<std::string>());
    ASSERT_TRUE(claims.is_object());
    EXPECT_TRUE(claims["exp"].is_number_integer());
    EXPECT_GT(claims["exp"].get<long>(), claims["iat"].get<long>());
    EXPECT_EQ(claims["user_id"], session["localId"]);

    const auto refresh = [&](const std::string& form) {
        // The refresh route takes a form-encoded body. Its answer uses the names user_id and
        // id_token, unlike the sign-in answer.
        return m_client.send("POST", kRefresh, form, {}, "application/x-www-form-urlencoded");
    };
    const auto refreshed
        = refresh("grant_type=refresh_token&refresh_token=" + session["refreshToken"].get<std::string>());
    ASSERT_EQ(refreshed.status, 200) << refreshed.body;
    EXPECT_EQ(refreshed.json()["user_id"], session["localId"]);
    // The token from the refresh must be accepted by the service, not just issued.
    const auto profile = m_client.send(
        "GET", "/api/v1/profile/me", {}, { { "x-user-token", refreshed.json()["id_token"].get<std::string>() } });
    EXPECT_EQ(profile.status, 200);

    // A refresh token that was never issued, and a grant type other than refresh_token, each get
    // their own message.
    EXPECT_EQ(
        refresh("grant_type=refresh_token&refresh_token=made-up").json()["error"]["message"], "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(refresh("grant_type=password").json()["error"]["message"], "INVALID_GRANT_TYPE");
}

TEST_F(IdentityChecksTest, ServiceAcceptsOnlyUnexpiredIdentityTokensItSigned)
{
    const QString email = m_cloud.editor().email;
    std::string forged = m_cloud.issueToken(email).toStdString();
    // Changes one character near the end, where a JWT keeps its signature. Switching between A and
    // B guarantees the character differs from before.
    char& inSignature = forged[forged.size() - 10];
    inSignature = inSignature == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string token;
        int status;
    };
    // Platform and authing tokens from the process are both accepted. The case marked expired, a
    // custom token, text that is no token and an empty header are each refused with 401.
    const std::vector<Case> cases = {
        { "Global ID token", m_cloud.issueToken(email).toStdString(), 200 },
        { "China user token", m_cloud.issueToken(email, "authing").toStdString(), 200 },
        { "expired", m_cloud.issueToken(email, "platform", -5).toStdString(), 401 },
        { "altered signature", forged, 401 },
        { "custom token is no identity token", m_cloud.issueToken(email, "custom").toStdString(), 401 },
        { "not a token", "abc", 401 },
        { "none", "", 401 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(m_client.send("GET", "/api/v1/profile/me", {}, { { "x-user-token", testCase.token } }).status,
            testCase.status);
    }
}

TEST_F(IdentityChecksTest, CustomTokenSignInTakesOnlyCustomTokens)
{
    const QString email = m_cloud.editor().email;
    const std::string path = "/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken?key=demo-api-key";
    // A custom token from the process signs in, while an ordinary ID token from the same process
    // is refused with INVALID_CUSTOM_TOKEN, so the two kinds are kept apart.
    EXPECT_EQ(m_client.postJson(path, { { "token", m_cloud.issueToken(email, "custom").toStdString() } }).status, 200);
    const auto idToken = m_client.postJson(path, { { "token", m_cloud.issueToken(email).toStdString() } });
    EXPECT_EQ(idToken.status, 400);
    EXPECT_EQ(idToken.json()["error"]["message"], "INVALID_CUSTOM_TOKEN");
}

TEST_F(IdentityChecksTest, AuthingLoginNeedsThePasswordEncryptedWithThePublishedKey)
{
    // The seed names the authing application and user pool. Both IDs travel as headers on every
    // login and token call below.
    const Json seed = m_cloud.seed();
    const std::string appId = seed["authing"]["appId"];
    const httplib::Headers pool { { "x-authing-userpool-id", seed["authing"]["userPoolId"] },
        { "x-authing-app-id", appId } };
    const auto config = m_client.send("GET", "/authing/api/v2/applications/" + appId + "/public-config");
    ASSERT_EQ(config.status, 200);
    // The login route expects passwords encrypted with this published key.
    const std::string publicKey = config.json()["data"]["publicKey"];
    ASSERT_NE(publicKey.find("BEGIN PUBLIC KEY"), std::string::npos);

    const auto editor = m_cloud.editor();
    const auto login = [&](const std::string& password) {
        return m_client.postJson(
            "/authing/api/v2/login/email", { { "email", editor.email.toStdString() }, { "password", password } }, pool);
    };
    // A wrong password that is properly encrypted is refused through the body's code field. A
    // password sent unencrypted instead fails at the HTTP level with 400.
    const auto wrong = login(rsaEncrypt(publicKey, "not-the-password"));
    EXPECT_EQ(wrong.json()["code"], 2333);
    EXPECT_EQ(login(editor.password.toStdString()).status, 400) << "a password sent in the clear is refused";

    const auto good = login(rsaEncrypt(publicKey, editor.password.toStdString()));
    ASSERT_EQ(good.json()["code"], 200) << good.body;
    const std::string token = good.json()["data"]["token"];
    // The token's data.id claim must name the same user as the login answer.
    const Json claims = payloadOf(token);
    EXPECT_EQ(claims["data"]["id"], good.json()["data"]["id"]);
    EXPECT_TRUE(claims["exp"].is_number_integer());

    // Renewal sends the token as a bearer header alongside the pool headers, and must hand back a
    // token different from the one sent.
    httplib::Headers withToken = pool;
    withToken.emplace("Authorization", "Bearer " + token);
    const auto renewed = m_client.send("POST", "/authing/api/v2/users/refresh-token", {}, withToken);
    ASSERT_EQ(renewed.json()["code"], 200) << renewed.body;
    EXPECT_NE(renewed.json()["data"]["token"], token);

    // withToken still holds the first token. Once logout has accepted it, renewing that token is
    // refused with code 2020.
    EXPECT_EQ(m_client.send("GET", "/authing/api/v2/logout?app_id=" + appId, {}, withToken).json()["code"], 200);
    EXPECT_EQ(m_client.send("POST", "/authing/api/v2/users/refresh-token", {}, withToken).json()["code"], 2020)
        << "a logged-out token is not renewed";
}

TEST_F(IdentityChecksTest, OpenIdCodeFlowEchoesStateAndHonoursEachCodeOnce)
{
    const std::string redirect = m_cloud.baseUrl().toStdString() + "/__/auth/handler";
    const auto sso = m_cloud.ssoUser();
    // The password is left empty at the end so each call appends its own. The state s-123 is fixed
    // so the redirect can be matched exactly.
    const std::string login = "client_id=localcloud-code-client&response_type=code&scope=openid+email&redirect_uri="
        + httplib::detail::encode_query_param(redirect)
        + "&state=s-123&email=" + httplib::detail::encode_query_param(sso.email.toStdString()) + "&password=";
    const auto form = "application/x-www-form-urlencoded";

    // A wrong password does not redirect; the login page comes back with status 200 and an error
    // text.
    const auto wrongPassword = m_client.send("POST", "/oidc/authorize", login + "bad", {}, form);
    EXPECT_EQ(wrongPassword.status, 200);
    EXPECT_NE(wrongPassword.body.find("Wrong e-mail or password"), std::string::npos);

    const auto answer = m_client.send("POST", "/oidc/authorize", login + sso.password.toStdString(), {}, form);
    ASSERT_EQ(answer.status, 302);
    const std::string location = httplib::detail::get_header_value(answer.headers, "Location", 0, "");
    std::smatch match;
    // The redirect must go to the given address carrying a code and the same state, with nothing
    // else after them.
    ASSERT_TRUE(std::regex_search(location, match, std::regex("^" + redirect + "\\?code=([^&]+)&state=s-123$")))
        << location;
    const std::string code = match[1];

    // Trades the code for tokens with the given client secret; the code and redirect address are
    // the same on every call.
    const auto exchange = [&](const std::string& secret) {
        return m_client.send("POST", "/oidc/token",
            "grant_type=authorization_code&code=" + code + "&client_id=localcloud-code-client&redirect_uri="
                + httplib::detail::encode_query_param(redirect) + "&client_secret=" + secret,
            {}, form);
    };
    // A wrong secret is refused with 401, and the code stays usable, because the right secret
    // succeeds with it next.
    EXPECT_EQ(exchange("wrong-secret").status, 401);
    const auto tokens = exchange("localcloud-code-secret");
    ASSERT_EQ(tokens.status, 200) << tokens.body;
    EXPECT_EQ(payloadOf(tokens.json()["id_token"])["email"], sso.email.toStdString());
    // Reusing the code that just succeeded is refused with invalid_grant.
    EXPECT_EQ(exchange("localcloud-code-secret").json()["error"], "invalid_grant");

    // An address that is not registered never receives anything.
    const auto foreign = m_client.send("GET",
        "/oidc/authorize?client_id=localcloud-code-client&response_type=code&scope=openid&redirect_uri="
            + httplib::detail::encode_query_param("http://127.0.0.1:1/steal") + "&state=x");
    // A redirect address not registered for the client gets 400 instead of a redirect.
    EXPECT_EQ(foreign.status, 400);
}

TEST_F(IdentityChecksTest, SingleSignOnHandsTokensBackTheWayTheApplicationReadsThem)
{
    const auto sso = m_cloud.ssoUser();
    const auto form = "application/x-www-form-urlencoded";
    const std::string credentials = "&email=" + httplib::detail::encode_query_param(sso.email.toStdString())
        + "&password=" + httplib::detail::encode_query_param(sso.password.toStdString());

    // Implicit flow, from the login address the lookup hands out (without its form_post mode, which
    // the application strips): the ID token and the state come back in the fragment.
    const auto lookup = m_client.postJson(
        "/admin/sso/check-idp", { { "token", "LocalCloudToken20ch0" }, { "hostname", "implicit.x" } });
    // The login address comes from the lookup for hostname implicit.x, and its form_post mode is
    // cut out before use.
    std::string loginUrl = lookup.json()["loginUrl"];
    const std::string formPost = "&response_mode=form_post";
    loginUrl.erase(loginUrl.find(formPost), formPost.size());
    const std::string query = loginUrl.substr(loginUrl.find('?') + 1);
    // Cuts the state value out of the query. For "a=1&state=xy&b=2", state= starts at 4, its value
    // at 10, and the next & at 12 gives a length of 12 - 4 - 6 = 2, so "xy".
    const std::string state
        = query.substr(query.find("state=") + 6, query.find('&', query.find("state=")) - query.find("state=") - 6);
    // Submits the login query with the credentials added. Without form_post, the answer is a
    // redirect whose fragment carries the ID token and the state.
    const auto implicit = m_client.send("POST", "/oidc/authorize", query + credentials, {}, form);
    ASSERT_EQ(implicit.status, 302) << implicit.body;
    const std::string location = httplib::detail::get_header_value(implicit.headers, "Location", 0, "");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(location, match, std::regex("/__/auth/handler#id_token=([^&]+)&state=([^&]+)$")))
        << location;
    EXPECT_EQ(match[2], state);
    // validate-oauth turns the ID token into a user token, and the custom-token sign-in accepts
    // that user token for the SSO account.
    const auto validated = m_client.postJson("/admin/sso/validate-oauth",
        { { "token", "LocalCloudToken20ch0" }, { "idToken", match[1].str() }, { "accessToken", nullptr } });
    ASSERT_EQ(validated.status, 200) << validated.body;
    const auto signedIn = m_client.postJson("/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken?key=k",
        { { "token", validated.json()["userToken"] } });
    EXPECT_EQ(signedIn.json()["localId"], "user-sso");

    // China: the federated login ends on the relay page, whose message carries the user token.
    const auto relay = m_client.send(
        "POST", "/authing/oidc-federation/login", "identifier=localcloud-federation" + credentials, {}, form);
    ASSERT_EQ(relay.status, 302);
    const std::string relayUrl = httplib::detail::get_header_value(relay.headers, "Location", 0, "");
    ASSERT_NE(relayUrl.find("/authing/interaction/federation/relayLoginState"), std::string::npos);
    const auto page = m_client.send("GET", relayUrl.substr(relayUrl.find("/authing/")));
    // The page passes a JSON object to postMessage with target "*". The pattern allows the quotes
    // around the star to be backslash-escaped, and captures the object.
    ASSERT_TRUE(std::regex_search(page.body, match, std::regex(R"(postMessage\((\{.+\}), \\?"\*\\?"\))"))) << page.body;
    // Parsed without exceptions, so a malformed object fails the is_string check below instead of
    // aborting the test.
    const Json message = Json::parse(match[1].str(), nullptr, false);
    ASSERT_TRUE(message["data"]["token"].is_string()) << page.body;
    EXPECT_EQ(payloadOf(message["data"]["token"])["data"]["id"], "user-sso");
    // Loading the same relay address again yields a page with no token in it.
    EXPECT_EQ(
        m_client.send("GET", relayUrl.substr(relayUrl.find("/authing/"))).body.find("\"token\""), std::string::npos)
        << "a relay ticket is good once";
}

} // namespace
