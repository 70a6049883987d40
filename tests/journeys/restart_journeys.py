"""Quitting during an upload and starting again, through the real program."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from create_journeys import make_clip  # noqa: E402
from harness import Journey, wait_until  # noqa: E402


class RestartJourney(Journey):

    def test_quit_during_upload_then_restart_finishes_it_and_offline_start_keeps_the_queue(self):
        clip = os.path.join(self.workdir, "clip.mp4")
        make_clip(clip)
        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        screen.press("home_page__gallery_button")
        screen.wait_for("Open")
        screen.type_into("File name:", clip)
        screen.press("Open")
        screen.type_into("create_setting_page__workflow_name_input", "Interrupted")

        # The storage holds the upload until the program is gone.
        self.cloud.call("POST", "/__control/faults", {"path": "/v0/b/", "match": "prefix", "stallMs": 60000})
        self.upload()
        wait_until(lambda: self.cloud.requests("/v0/b/"), what="the upload to reach the storage")
        self.program.stop()
        self.cloud.call("DELETE", "/__control/faults")
        self.assertEqual(self.cloud.state()["workflows"], [])

        screen = self.restart_program()
        self.wait_for_home()
        screen.press("home_page__task_page_button")
        wait_until(lambda: screen.find_all("Uploaded"), what="the interrupted task to finish")
        workflows = self.cloud.state()["workflows"]
        self.assertEqual([w["request"]["workflow"]["title"] for w in workflows], ["Interrupted"])

        # Offline: the program says it cannot reach the service, and the stored queue stays as it was.
        self.program.stop()
        stored = self.stored_files()
        self.cloud.stop()
        screen = self.start_program()
        self.assertEqual(screen.text("message_dialog__title"), "Error 202")
        self.assertEqual(self.stored_files(), stored)
        self.cloud.start()
        screen.press("message_dialog__ok_button")
        self.wait_for_home()
        screen.press("home_page__task_page_button")
        wait_until(lambda: screen.find_all("Interrupted"), what="the finished task still listed")


if __name__ == "__main__":
    unittest.main()
