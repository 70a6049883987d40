"""From home to published workflows, through the real program and the system's file dialog."""

import json
import os
import subprocess
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Journey, wait_until  # noqa: E402

UPLOAD_WAIT_S = 90


def make_clip(path):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=440", "-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                    "-c:a", "aac", "-shortest", path], check=True)


def duration_of(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "json", path],
                         capture_output=True, text=True, check=True).stdout
    return float(json.loads(out)["format"]["duration"])


class CreateJourney(Journey):

    def test_editor_imports_two_clips_and_publishes_both(self):
        clips = os.path.join(self.workdir, "clips")
        os.makedirs(clips)
        paths = [os.path.join(clips, name) for name in ("first clip.mp4", "second.mp4")]
        for path in paths:
            make_clip(path)

        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        screen.press("home_page__gallery_button")
        # The system's file dialog: both files by their full paths, quoted, as its name field takes them.
        screen.wait_for("Open")
        screen.type_into("File name:", " ".join('"%s"' % path for path in paths))
        screen.press("Open")

        screen.type_into("create_setting_page__workflow_name_input", "Journey one")
        self.pick_first("create_setting_page__workspace_group_selection", "create_select_workspace_group_page__item")
        self.pick_first("create_setting_page__workspace_selection", "create_select_workspace_page__item")
        self.pick_first("create_setting_page__language_selection", "create_select_language_page__item")
        ai = screen.find("create_setting_page__ai_summary_switch")
        if ai is not None and ai.getState().contains(screen.atspi.STATE_ENABLED):
            screen.press("create_setting_page__ai_summary_switch")
        screen.press("create_setting_page__upload_button")

        # The task list follows the queue until both are uploaded.
        screen.wait_for("task_page__item")
        wait_until(lambda: len(screen.find_all("Uploaded")) == 2, UPLOAD_WAIT_S, "both tasks uploaded")
        self.assertEqual(len(screen.find_all("task_page__item")), 2)
        # Connected all along: the no-connection band stays away.
        self.assertEqual(screen.find_all("No internet connection. Uploads continue when you are back online."), [])

        workflows = self.cloud.state()["workflows"]
        titles = sorted(w["request"]["workflow"]["title"] for w in workflows)
        self.assertEqual(len(titles), 2)
        self.assertEqual(titles[0], "Journey one")
        self.assertTrue(titles[1].startswith("Untitled Workflow"), titles)
        with urllib.request.urlopen(self.cloud.base_url + "/web/") as page:
            listing = page.read().decode()
        for workflow in workflows:
            self.assertIn(workflow["id"], listing)
            video = os.path.join(self.workdir, workflow["id"] + ".mp4")
            with urllib.request.urlopen(self.cloud.base_url + "/web/video/" + workflow["id"]) as answer:
                with open(video, "wb") as f:
                    f.write(answer.read())
            self.assertAlmostEqual(duration_of(video), 2.0, delta=0.2)
        # Picked files are the user's: the upload leaves them where they were.
        self.assertTrue(all(os.path.exists(path) for path in paths))


if __name__ == "__main__":
    unittest.main()
