// A certified OpenID Connect provider (npm oidc-provider) on loopback for the single-sign-on tests.
// Usage: node oidc_peer.mjs <port> <redirect-uri> [<redirect-uri> ...]
// Clients: "vandrel-code-client" (confidential, code flow, secret "vandrel-code-secret") and
// "vandrel-implicit-client" (public, implicit flow). Any login name signs in; it becomes the
// subject and the e-mail claim, so the tests sign in as a user that localcloud knows.
import Provider from 'oidc-provider';

const port = Number(process.argv[2]);
const redirectUris = process.argv.slice(3);
const issuer = `http://127.0.0.1:${port}`;

const provider = new Provider(issuer, {
  clients: [
    {
      client_id: 'vandrel-code-client',
      client_secret: 'vandrel-code-secret',
      application_type: 'native',
      redirect_uris: redirectUris,
      response_types: ['code'],
      grant_types: ['authorization_code'],
      token_endpoint_auth_method: 'client_secret_post',
    },
    {
      client_id: 'vandrel-implicit-client',
      application_type: 'native',
      redirect_uris: redirectUris,
      response_types: ['id_token'],
      grant_types: ['implicit'],
      token_endpoint_auth_method: 'none',
    },
  ],
  claims: { openid: ['sub'], email: ['email', 'email_verified'], profile: ['name'] },
  // The e-mail claim goes into the ID token also when an access token is issued: the service
  // finds the user by it.
  conformIdTokenClaims: false,
  findAccount: async (ctx, id) => ({
    accountId: id,
    claims: async () => ({ sub: id, email: id, email_verified: true, name: id }),
  }),
  features: { devInteractions: { enabled: true } },
  ttl: { IdToken: Number(process.env.OIDC_ID_TOKEN_TTL || 3600) },
});
provider.proxy = false;
provider.listen(port, '127.0.0.1', () => {
  console.log(`oidc-provider listening on ${issuer}`);
});
process.on('SIGTERM', () => process.exit(0));
