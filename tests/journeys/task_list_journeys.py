"""The task list without a mouse: a user of the keyboard or of an assistive tool stops an upload,
cancels the failed task and removes a finished one through the controls' accessible actions, as a
mouse user does by tapping, and by holding the button of a failed task."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from create_journeys import make_clip  # noqa: E402
from harness import Journey, wait_until  # noqa: E402


class TaskListJourney(Journey):

    def wait_for_row(self, text):
        try:
            return wait_until(lambda: self.row_showing(text), what="a task row showing " + text)
        except AssertionError as error:
            raise AssertionError("%s; on screen: %s" % (error, self.screen.names())) from None

    def row_showing(self, text):
        """The task row that shows the text, or None."""
        for row in self.screen.find_all("task_page__item"):
            try:
                if any(node.name == text for node in self.screen._walk(row)):
                    return row
            except Exception:
                continue
        return None

    def action_button(self, row):
        for node in self.screen._walk(row):
            if node.name == "task_page__item_action_button":
                return node
        raise AssertionError("a task row without its action button")

    def do_action(self, node, name):
        """The control's accessible action by name: what an assistive tool offers its user."""
        action = node.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        if name not in names:
            raise AssertionError("%s offers %s, not %s" % (node.name, names, name))
        action.doAction(names.index(name))

    def test_keyboard_user_cancels_a_failed_upload_and_removes_a_finished_one(self):
        paths = [os.path.join(self.workdir, name) for name in ("stopped.mp4", "finished.mp4")]
        for path in paths:
            make_clip(path)
        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        screen.press("home_page__gallery_button")
        screen.wait_for("Open")
        screen.type_into("File name:", " ".join('"%s"' % path for path in paths))
        screen.press("Open")
        # The storage holds the first upload, so that it can be stopped while it runs.
        self.cloud.call("POST", "/__control/faults", {"path": "/v0/b/", "match": "prefix", "stallMs": 120000})
        self.upload()

        running = self.wait_for_row("Uploading the video")
        stop = self.action_button(running)
        self.assertIn("Stop the upload", stop.description)
        self.do_action(stop, "Press")
        failed = self.wait_for_row("Failed (code: 330)")
        self.cloud.call("DELETE", "/__control/faults")
        finished = self.wait_for_row("Uploaded")

        # A failed task's button retries on a tap; holding it cancels, and so does its second action.
        cancel = self.action_button(failed)
        self.assertIn("Delete", cancel.description)
        self.do_action(cancel, "LongPress")
        screen.press("page_dialog__yes_button")
        # The list is rebuilt after the cancel: while the accessibility tree follows, a look at it can
        # find no rows or both, so wait for the one finished row alone.
        def only_the_finished_row():
            try:
                rows = screen.find_all("task_page__item")
            except Exception:
                return False
            return len(rows) == 1 and self.row_showing("Uploaded") is not None and \
                self.row_showing("Failed (code: 330)") is None
        wait_until(only_the_finished_row, what="the failed task cancelled and the finished one left")
        finished = self.row_showing("Uploaded")

        # The finished task's green check removes it.
        remove = self.action_button(finished)
        self.assertEqual(remove.description, "Remove from the list")
        self.do_action(remove, "Press")
        screen.wait_for("task_page__empty_message")
        self.assertEqual(len(self.cloud.state()["workflows"]), 1)


if __name__ == "__main__":
    unittest.main()
