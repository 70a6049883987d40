"""Single sign-on through the real program: the company domain, the provider's own login page in the
program's web-view window, and home, against localcloud and the certified OpenID provider of
tests/peers (npm oidc-provider)."""

import base64
import json
import os
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import SOURCE_DIR, Journey, Program, Screen, _stop, free_port, spawn, wait_until  # noqa: E402

CODE_CLIENT = "vandrel-code-client"
CODE_SECRET = "vandrel-code-secret"
PROVIDER_ID = "oidc.peer"
WEB_VIEW_TITLE = "Log in with SSO"
BACKSPACE_KEYSYM = 0xFF08
FIELD_ROLES = ("entry", "text", "password text")


class WebPage:
    """The page in the program's web-view window, read through the accessibility bus like the rest of
    the program: its fields and buttons are named by their placeholders and captions."""

    def __init__(self, screen, title):
        self.screen = screen
        self.title = title

    def window(self):
        app = self.screen._application()
        if app is None:
            return None
        for index in range(app.childCount):
            try:
                top = app.getChildAtIndex(index)
                if top is not None and top.name == self.title \
                        and top.getState().contains(self.screen.atspi.STATE_SHOWING):
                    return top
            except Exception:
                continue
        return None

    def find(self, name, roles):
        window = self.window()
        if window is None:
            return None
        for node in self.screen._walk(window):
            try:
                if node.name == name and node.getRoleName() in roles \
                        and node.getState().contains(self.screen.atspi.STATE_SHOWING):
                    return node
            except Exception:
                continue
        return None

    def wait_for(self, name, roles):
        def present():
            if not self.screen.program.running():
                raise AssertionError("the program ended:\n" + self.screen.program.log())
            return self.find(name, roles)
        return wait_until(present, what="%s on the page in %s" % (name, self.title))

    def click(self, node):
        atspi = self.screen.atspi
        box = node.queryComponent().getExtents(atspi.DESKTOP_COORDS)
        atspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")

    def type_into(self, name, text):
        """Clicks into the field and types, then checks that every character arrived.

        A loaded machine can drop keys that come before the page takes the click; the user then
        erases what arrived and types again (the page's fields offer the bus no editing)."""
        atspi = self.screen.atspi
        field = self.wait_for(name, FIELD_ROLES)
        count = lambda: field.queryText().characterCount  # noqa: E731
        for _ in range(5):
            self.click(field)
            atspi.Registry.generateKeyboardEvent(0, text, atspi.KEY_STRING)
            last, steady, end = None, 0, time.monotonic() + 5
            while steady < 4 and time.monotonic() < end:
                time.sleep(0.1)
                steady = steady + 1 if count() == last else 0
                last = count()
            if last == len(text):
                return
            for _ in range(last):
                atspi.Registry.generateKeyboardEvent(BACKSPACE_KEYSYM, None, atspi.KEY_SYM)
            wait_until(lambda: count() == 0, what=name + " to be empty")
        raise AssertionError("could not type %d characters into %s" % (len(text), name))

    def press(self, name):
        """A click on the button: the web page's buttons offer the bus no press action, only focus."""
        self.click(self.wait_for(name, ("push button",)))


class OidcPeer:
    """tests/peers/oidc_peer.mjs on a free loopback port, for one redirect address."""

    def __init__(self, redirect_uri, log_dir):
        self.port = free_port()
        self.redirect_uri = redirect_uri
        self.log_path = os.path.join(log_dir, "oidc_peer.log")
        self.process = None

    @property
    def issuer(self):
        return "http://127.0.0.1:%d" % self.port

    def start(self):
        script = os.path.join(SOURCE_DIR, "tests", "peers", "oidc_peer.mjs")
        if not os.path.isdir(os.path.join(os.path.dirname(script), "node_modules")):
            raise AssertionError("the npm test peers are not installed (run scripts/install-peers.sh)")
        env = dict(os.environ, CI="1", NO_UPDATE_NOTIFIER="1")
        with open(self.log_path, "a") as log:
            self.process = spawn(["node", script, str(self.port), self.redirect_uri], stdout=log,
                                 stderr=subprocess.STDOUT, env=env)

        def answers():
            if self.process.poll() is not None:
                with open(self.log_path) as log:
                    raise AssertionError("the OpenID provider ended: " + log.read())
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return True
            except OSError:
                return False
        wait_until(answers, what="the OpenID provider")

    def stop(self):
        _stop(self.process)


def encrypt_client_secret(config, secret):
    """The provider table holds client secrets as cipher text of the build's store cipher
    (AES-256-CBC, base64)."""
    key = config["localStorage"]["cipherKey"].encode()
    iv = base64.b64decode(config["localStorage"]["cipherIv"])
    result = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-e", "-a", "-A", "-K", key.hex(), "-iv", iv.hex()],
                            input=secret.encode(), capture_output=True, check=True)
    return result.stdout.decode().strip()


class SsoJourney(Journey):
    """The SSO organisation of localcloud's seed signs in through the peer's confidential code-flow
    client: its provider id is in the build's provider table, localcloud trusts the peer's tokens."""

    def setUp(self):
        super().setUp()
        self.peer = OidcPeer(self.cloud.base_url + "/__/auth/handler", self.workdir)
        self.peer.start()
        self.addCleanup(self.peer.stop)
        seed = self.cloud.call("GET", "/__control/seed")
        connections = seed["ssoConnections"]
        for connection in connections:
            if connection["subdomain"] == "sso":
                connection.update({"gcpIdp": PROVIDER_ID, "grantType": "code", "ssoLoginOnly": True})
        self.cloud.call("PATCH", "/__control/seed", {
            "ssoConnections": connections,
            "externalIssuers": [{"issuer": self.peer.issuer, "clientIds": [CODE_CLIENT]}]})
        with open(self.config_file) as f:
            config = json.load(f)
        config["sso"]["providers"][PROVIDER_ID] = {
            "clientId": CODE_CLIENT, "issuer": self.peer.issuer,
            "clientSecret": encrypt_client_secret(config, CODE_SECRET)}
        with open(self.config_file, "w") as f:
            json.dump(config, f, indent=2)
        self.sso_user = next(u for u in seed["users"] if "idpPassword" in u)

    def start_program(self):
        # QtWebEngine 6.4 keeps the web page off the accessibility bus on Linux unless asked: an
        # assistive tool reads the provider's page only with this set.
        self.program = Program(self.home, self.config_file, self.flavor,
                               {"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY": "1"})
        self.program.start()
        self.addCleanup(self.program.stop)
        self.screen = Screen(self.program)
        return self.screen

    def open_provider_page(self):
        """From the company-domain page, the SSO organisation's domain and its provider's page."""
        screen = self.screen
        screen.press("login_domain_page__login_button")
        page = WebPage(screen, WEB_VIEW_TITLE)
        page.wait_for("Enter any login", FIELD_ROLES)
        return page

    def sign_in_on(self, page):
        page.type_into("Enter any login", self.sso_user["email"])
        page.type_into("and password", self.sso_user["idpPassword"])
        page.press("Sign-in")
        # The provider asks once for consent to the scopes.
        page.press("Continue")
        self.wait_for_home()
        wait_until(lambda: page.window() is None, what="the web-view window to close")
        self.assertIn(self.sso_user["displayName"], self.screen.text("home_page__greeting"))

    def test_member_signs_in_through_the_company_domain_and_the_provider_page(self):
        screen = self.start_program()
        screen.press("login_email_page__login_domain_button")
        screen.type_into("login_domain_page__domain_input", "sso")
        self.sign_in_on(self.open_provider_page())

        lookups = self.cloud.requests("/admin/sso/check-idp")
        self.assertEqual([json.loads(r["body"])["hostname"] for r in lookups], ["sso.localcloud.test"])
        self.assertEqual(len(self.cloud.requests("/admin/sso/validate-oauth")), 1)
        sign_ins = self.cloud.requests("/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken")
        self.assertEqual(len(sign_ins), 1)
        # No password of ours went over the wire: the provider had it, not the service.
        self.assertEqual(self.cloud.requests("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"), [])
        for request in self.cloud.requests():
            self.assertNotIn(self.sso_user["idpPassword"], request.get("body") or "")
        # Home reports the member's first interaction under the member's own session.
        wait_until(lambda: self.cloud.state()["lastInteractions"], what="the last interaction")
        self.assertEqual({r["userId"] for r in self.cloud.state()["lastInteractions"]}, {self.sso_user["id"]})
        with open(self.program.log_path, errors="replace") as log:
            output = log.read()
        for secret in (CODE_SECRET, self.sso_user["idpPassword"]):
            self.assertNotIn(secret, output)

        # The session outlives the program: the next start goes home without the provider.
        self.cloud.call("DELETE", "/__control/requests")
        screen = self.restart_program()
        self.wait_for_home()
        self.assertIn(self.sso_user["displayName"], screen.text("home_page__greeting"))
        self.assertIsNone(WebPage(screen, WEB_VIEW_TITLE).window())
        self.assertEqual(self.cloud.requests("/admin/sso"), [])

    def test_closing_the_provider_page_keeps_the_domain_page_and_a_second_try_signs_in(self):
        screen = self.start_program()
        screen.press("login_email_page__login_domain_button")
        screen.type_into("login_domain_page__domain_input", "sso")
        page = self.open_provider_page()

        screen.press("sso_bridge__close_button")
        wait_until(lambda: page.window() is None, what="the web-view window to close")
        screen.wait_gone("sso_bridge_page")
        self.assertEqual(screen.text("login_domain_page__domain_input"), "sso")
        self.assertIsNone(screen.find("error_dialog__title"))
        self.assertEqual(self.cloud.requests("/admin/sso/validate-oauth"), [])

        self.sign_in_on(self.open_provider_page())
        self.assertEqual(len(self.cloud.requests("/admin/sso/check-idp")), 2)
        self.assertEqual(len(self.cloud.requests("/admin/sso/validate-oauth")), 1)

if __name__ == "__main__":
    unittest.main()
