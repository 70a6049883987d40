"""Home's guards, through the real program: a viewer is turned away, an expired session ends on resume."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Journey, wait_until  # noqa: E402


class HomeGuardJourney(Journey):

    def screen_saver(self, active):
        """What the desktop's screen saver says when the display goes off (True) and on again."""
        subprocess.run(["dbus-send", "--session", "--type=signal", "/org/freedesktop/ScreenSaver",
                        "org.freedesktop.ScreenSaver.ActiveChanged", "boolean:" + ("true" if active else "false")],
                       check=True)

    def newest_token_time(self):
        """When the service last issued an identity token (whole seconds)."""
        issued = self.cloud.requests("/identitytoolkit.googleapis.com/v1/accounts:signIn") \
            + self.cloud.requests("/securetoken.googleapis.com/v1/token")
        return max(request["time"] for request in issued)

    def test_viewer_sees_208_then_the_login_page(self):
        self.sign_in_from_splash("viewer")
        self.assertEqual(self.screen.error_code(), 208)
        self.screen.wait_for("login_email_page__email_input")
        self.assertIsNone(self.screen.find("home_page__greeting"))

    def test_expired_session_on_resume_shows_206_then_the_login_page(self):
        # Identity tokens that expire while the display is off, and a service that then refuses
        # to renew them.
        self.cloud.call("PATCH", "/__control/seed", {"lifetimes": {"idTokenSeconds": 3}})
        self.sign_in_from_splash()
        self.wait_for_home()
        # Until the newest token has expired by the clock it was issued by (whole seconds on either side).
        lifetime_s = 3
        wait_until(lambda: time.time() > self.newest_token_time() + lifetime_s + 1, what="the token to expire")
        self.cloud.call("POST", "/__control/faults", {
            "path": "/securetoken.googleapis.com/v1/token", "match": "prefix", "status": 400,
            "body": {"error": {"code": 400, "message": "TOKEN_EXPIRED"}}})
        self.screen_saver(True)
        self.screen_saver(False)
        self.assertEqual(self.screen.error_code(), 206)
        self.screen.wait_for("login_email_page__email_input")
        wait_until(lambda: self.cloud.requests("/securetoken.googleapis.com"), what="the refused refresh")


if __name__ == "__main__":
    unittest.main()
