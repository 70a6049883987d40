"""From home to published workflows, through the real program and the system's file dialog, in each
region: the Global one uploads to the cloud platform's storage, the China one (Chinese texts from the
first start, Authing sign-in) to object storage with temporary credentials from the admin host."""

import json
import os
import subprocess
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import SOURCE_DIR, Journey, wait_until  # noqa: E402



def make_clip(path):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=440", "-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                    "-c:a", "aac", "-shortest", path], check=True)


def duration_of(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "json", path],
                         capture_output=True, text=True, check=True).stdout
    return float(json.loads(out)["format"]["duration"])


class CreateJourney(Journey):

    # The UI language of a first start in the region, and the workflow language chosen: its id and the
    # name the language picker gives it in that UI language.
    locale = "en"
    # The file dialog's Open button and file-name field, as Qt's own texts name them in that language.
    file_dialog = ("Open", "File name:")
    language = ("zh-cn", "Chinese (Simplified)")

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
        # The system's file dialog speaks the program's language: its button and field by their words.
        screen.wait_for(self.file_dialog[0])
        screen.type_into(self.file_dialog[1], " ".join('"%s"' % path for path in paths))
        screen.press(self.file_dialog[0])

        screen.type_into("create_setting_page__workflow_name_input", "Journey one")
        # Choices away from the seeded preferences, so that each one shows in what the service receives.
        self.pick("create_setting_page__workspace_group_selection", "create_select_workspace_group_page__item",
                  "training")
        self.pick("create_setting_page__workspace_selection", "create_select_workspace_page__item", "Assembly")
        self.pick("create_setting_page__language_selection", "create_select_language_page__item", self.language[1])
        # The service offers the AI toolkit for this language.
        screen.press("create_setting_page__ai_summary_switch")
        wait_until(lambda: screen.find("create_setting_page__ai_summary_switch").getState().contains(
            screen.atspi.STATE_CHECKED), what="the AI toolkit checked")
        self.upload()

        # The task list follows the queue until both are uploaded.
        screen.wait_for("task_page__item")
        uploaded = self.text_of("task_page__task_status_succeed")
        wait_until(lambda: len(screen.find_all(uploaded)) == 2, what="both tasks uploaded")
        self.assertEqual(len(screen.find_all("task_page__item")), 2)
        # Connected all along: the no-connection band stays away.
        self.assertEqual(screen.find_all(self.text_of("task_page__no_internet_message")), [])

        workflows = self.cloud.state()["workflows"]
        titles = sorted(w["request"]["workflow"]["title"] for w in workflows)
        self.assertEqual(len(titles), 2)
        self.assertEqual(titles[0], "Journey one")
        self.assertTrue(titles[1].startswith("Untitled Workflow"), titles)
        for workflow in workflows:
            request = workflow["request"]["workflow"]
            self.assertEqual((request["group"], request["languageCode"], request["enableAIToolkit"]),
                             ("ws-assembly", self.language[0], True), request)
        self.assert_uploaded_to_the_region_storage(workflows)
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

    def pick(self, selection, item, text):
        """Opens a picker from its row on the create page and takes the entry that reads text."""
        screen = self.screen
        screen.press(selection)

        def entry():
            for node in screen.find_all(item):
                try:
                    if any(node.getChildAtIndex(i).name == text for i in range(node.childCount)):
                        return node
                except Exception:
                    continue
            return None
        screen.press(item, wait_until(entry, what="%s reading %s" % (item, text)))
        screen.wait_for("create_setting_page__upload_button")
        # Chosen once the page's row shows it.
        wait_until(lambda: screen.find(text), what=text + " on the create page")

    def text_of(self, key):
        """What the program shows for a translation key in the journey's UI language."""
        if not hasattr(self, "_texts"):
            with open(os.path.join(SOURCE_DIR, "assets", "translations", self.locale + ".json"),
                      encoding="utf-8") as f:
                self._texts = json.load(f)
        return self._texts[key]

    def assert_uploaded_to_the_region_storage(self, workflows):
        """Every video went through the cloud platform's storage protocol, and no other."""
        stored = self.cloud.requests("/v0/b/")
        self.assertTrue(stored and all(r["status"] == 200 for r in stored), stored)
        self.assertEqual(self.cloud.requests("/oss/"), [])
        for workflow in workflows:
            self.assertTrue(workflow["request"]["workflow"]["videoGsURL"].startswith("gs://"), workflow)


class ChinaCreateJourney(CreateJourney):

    flavor = "ChinaDev"
    locale = "zh-CN"
    file_dialog = ("打开(O)", "文件名称(N)：")
    # Named by the dictionary's first entry for the language zh, which the service lists as zh-tw.
    language = ("zh-cn", "簡體中文")

    # The same road under a name of its own, so that each region is an entry of its own in the test list.
    test_editor_imports_two_clips_and_publishes_both = None

    def test_china_editor_imports_two_clips_and_publishes_both_through_oss(self):
        CreateJourney.test_editor_imports_two_clips_and_publishes_both(self)

    def assert_uploaded_to_the_region_storage(self, workflows):
        """Every video went to object storage under credentials fetched for that upload alone."""
        puts = [r for r in self.cloud.requests("/oss/") if r["method"] == "PUT"]
        self.assertEqual(len(puts), len(workflows))
        self.assertTrue(all(r["status"] == 200 for r in puts), puts)
        self.assertEqual(len(self.cloud.requests("/admin/secret/ali/sts/token")), len(workflows))
        # The region uses no cloud platform at all, for storage or for sign-in.
        self.assertEqual(self.cloud.requests("/v0/b/"), [])
        self.assertEqual(self.cloud.requests("/identitytoolkit.googleapis.com/"), [])
        for workflow in workflows:
            video = workflow["request"]["workflow"]["video"]
            self.assertTrue(video.startswith(self.cloud.base_url + "/oss/"), workflow)


if __name__ == "__main__":
    unittest.main()
