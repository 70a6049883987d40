"""Start-up and sign-in, through the real program, against localcloud."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Journey, wait_until  # noqa: E402


class SigninJourney(Journey):

    def test_editor_signs_in_and_restart_restores_the_session(self):
        email = self.sign_in_from_splash()
        self.wait_for_home()

        sign_ins = self.cloud.requests("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword")
        self.assertEqual(len(sign_ins), 1)
        self.assertIn(email, sign_ins[0]["body"])
        wait_until(lambda: self.cloud.state()["loginActivities"], what="the login activity")
        self.assertEqual(self.cloud.state()["loginActivities"][0]["email"], email)
        profile = self.cloud.requests("/api/v1/profile/me")
        self.assertTrue(profile and all("x-user-token" in {k.lower() for k in r["headers"]} for r in profile))

        self.cloud.call("DELETE", "/__control/requests")
        screen = self.restart_program()
        self.wait_for_home()
        self.assertIsNone(screen.find("login_email_page__email_input"))
        # The stored session is reused: no password goes over the wire again.
        self.assertEqual(self.cloud.requests("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"), [])
        self.assertEqual(len(self.cloud.state()["loginActivities"]), 1)

    def test_restart_with_the_service_stopped_offers_retry_and_keeps_the_store(self):
        self.sign_in_from_splash()
        self.wait_for_home()
        self.program.stop()
        stored = self.stored_files()
        self.assertTrue(any(name.endswith("local_storage.json") for name in stored), stored.keys())

        self.cloud.stop()
        screen = self.start_program()
        self.assertEqual(screen.text("message_dialog__title"), "Error 202")
        self.assertIsNotNone(screen.find("splash_page__logo"))
        self.assertEqual(self.stored_files(), stored)

        # Pressing Retry while the service is still away asks again, still with nothing thrown away.
        first = screen.find("message_dialog__title")
        screen.press("message_dialog__ok_button")
        wait_until(lambda: screen.find("message_dialog__title") not in (None, first), what="the next 202 dialog")
        self.assertEqual(screen.text("message_dialog__title"), "Error 202")
        self.assertEqual(self.stored_files(), stored)

        self.cloud.start()
        screen.press("message_dialog__ok_button")
        self.wait_for_home()
        self.assertIsNone(screen.find("login_email_page__email_input"))


class ChinaSigninJourney(Journey):
    """The same road in the China region: the privacy consent, then Authing."""

    flavor = "ChinaDev"

    def test_editor_signs_in_through_authing(self):
        screen = self.start_program()
        screen.wait_for("login_email_page__privacy_switch")
        self.assertIn("ChinaDev", screen.names()[0])
        email, password = self.cloud.account("editor")
        self.sign_in(email, password)
        self.wait_for_home()
        logins = [r for r in self.cloud.requests("/authing") if "login" in r["path"].lower()]
        self.assertEqual(len(logins), 1, [r["path"] for r in self.cloud.requests()])
        # The password travels encrypted with the pool's public key, never as typed.
        self.assertNotIn(password, logins[0]["body"])
        self.assertIn(email, logins[0]["body"])
        wait_until(lambda: self.cloud.state()["loginActivities"], what="the login activity")
        self.assertIsNone(screen.find("login_email_page__email_input"))


if __name__ == "__main__":
    unittest.main()
