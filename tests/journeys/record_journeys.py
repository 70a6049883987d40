"""From the synthetic camera to a published workflow, with an edit in either video editor on the way; and
a recording that survives its window being closed."""

import collections
import ctypes
import ctypes.util
import glob
import json
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from create_journeys import duration_of  # noqa: E402
from harness import Journey, wait_until  # noqa: E402

# The timeline editor opens at one second per 48 px item.
TIMELINE_PX_PER_S = 48
# Stream copies and the upload's transcode end on whole frames and audio packets.
DURATION_SLACK_S = 0.25


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close_window(title_start):
    """Asks the shown top-level windows whose title starts so to close, as a window manager's close button
    does (WM_DELETE_WINDOW). Returns how many were asked."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise AssertionError("no X display")
    try:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        delete = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        asked = 0
        for i in range(count.value):
            window = children[i]
            name = ctypes.c_char_p()
            if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
                continue
            if not name.value.decode("utf-8", "replace").startswith(title_start):
                continue
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = protocols
            event.xclient.format = 32
            event.xclient.data[0] = delete
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            asked += 1
        x11.XFlush(display)
        return asked
    finally:
        x11.XCloseDisplay(display)


def plays(path):
    """Whether ffprobe finds a video track and a length in the file."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_type",
                          "-of", "csv=p=0", path], capture_output=True, text=True).stdout
    return "video" in out and duration_of(path) > 0


Box = collections.namedtuple("Box", "x y width height")


def screen_pixels(box):
    """The (r, g, b) pixels the display shows inside the box, read from the X server: what the user sees,
    whatever the accessibility tree says is showing."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0",
                          "-video_size", "%dx%d" % (box.width, box.height),
                          "-i", "%s+%d,%d" % (os.environ["DISPLAY"], box.x, box.y),
                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"],
                         capture_output=True, check=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def share_near(pixels, colour, tolerance=8):
    """The share of the pixels within the tolerance of the colour on every channel."""
    near = sum(1 for pixel in pixels if all(abs(a - b) <= tolerance for a, b in zip(pixel, colour)))
    return near / max(1, len(pixels))


# The recorder's message bar, and the white box of an alert.
SNACK_BAR_GREY = (0x32, 0x32, 0x32)
WHITE = (0xff, 0xff, 0xff)


class RecordJourney(Journey):

    def record_with_one_pause(self, first_s, second_s):
        """Records two stretches with a pause between them; the recorder pauses again before it can be done.

        Returns the length of the saved recording, read while the create page shows it.
        """
        screen = self.screen
        screen.press("home_page__camera_button")
        screen.press("RecordButton")
        screen.wait_for("RecordTimeIndicator")
        time.sleep(first_s)
        screen.press("RecordButton")
        # Done shows only while the recorder is not recording.
        screen.wait_for("DoneButton")
        screen.press("RecordButton")
        wait_until(lambda: screen.find("DoneButton") is None, what="the recording to go on")
        time.sleep(second_s)
        screen.press("RecordButton")
        screen.press("DoneButton")
        screen.wait_for("create_setting_page__upload_button")
        # A recording comes alone: the page offers no files from disk beside it.
        self.assertIsNone(screen.find("create_setting_page__gallery_button"))
        results = glob.glob(os.path.join(self.home, "Documents", "VandrelCapture", "result", "*"))
        self.assertEqual(len(results), 1, results)
        return duration_of(results[0])

    def extents(self, name):
        node = self.screen.wait_for(name)
        return node.queryComponent().getExtents(self.screen.atspi.DESKTOP_COORDS)

    def drag(self, x, y, to_x):
        """Presses at (x, y), moves across in small steps to to_x and lets go, as a hand on the mouse does."""
        mouse = self.screen.atspi.Registry.generateMouseEvent
        mouse(x, y, "abs")
        mouse(x, y, "b1p")
        steps = 8
        for step in range(1, steps + 1):
            time.sleep(0.05)
            mouse(x + (to_x - x) * step // steps, y, "abs")
        time.sleep(0.1)
        mouse(to_x, y, "b1r")

    def recorded_s(self):
        """Seconds of recorded time as the recorder's clock shows them, 0 before it shows."""
        shown = self.shown_text(r"\d\d:\d\d")
        return int(shown[:2]) * 60 + int(shown[3:]) if shown else 0

    def shown_text(self, pattern):
        """The first text on screen that matches the pattern whole."""
        return next((name for name in self.screen.names() if re.fullmatch(pattern, name)), None)

    def publish(self):
        """Chooses the settings, uploads, and returns the one workflow once the task list shows it uploaded,
        with the length of its stored video."""
        screen = self.screen
        self.pick_first("create_setting_page__workspace_group_selection", "create_select_workspace_group_page__item")
        self.pick_first("create_setting_page__workspace_selection", "create_select_workspace_page__item")
        self.pick_first("create_setting_page__language_selection", "create_select_language_page__item")
        self.upload()
        screen.wait_for("task_page__item")
        wait_until(lambda: screen.find_all("Uploaded"), what="the task uploaded")
        self.assertEqual(len(screen.find_all("task_page__item")), 1)

        state = self.cloud.state()
        self.assertEqual(len(state["workflows"]), 1)
        workflow = state["workflows"][0]
        self.assertEqual(workflow["request"]["workflow"]["uploadDevice"]["source"], "camera")
        created = [r for r in self.cloud.requests() if r["path"].endswith("/v1/workflows/initialize")]
        self.assertEqual(len(created), 1)
        self.assertEqual(json.loads(created[0]["body"])["workflow"]["video"],
                         workflow["request"]["workflow"]["video"])
        stored = [o for o in state["objects"] if o["name"] == workflow["object"]["name"]]
        self.assertEqual(len(stored), 1)
        return workflow, duration_of(stored[0]["file"])

    def assert_recording_gone(self):
        """The recording and the editor's working files were the program's own: the upload leaves none."""
        documents = os.path.join(self.home, "Documents", "VandrelCapture")
        wait_until(lambda: not glob.glob(os.path.join(documents, "result", "*")), what="the recording removed")
        wait_until(lambda: not glob.glob(os.path.join(documents, "temp", "*.mp4")), what="the edited video removed")

    def test_editor_records_cuts_a_clip_in_the_timeline_editor_and_publishes(self):
        self.sign_in_from_splash()
        self.wait_for_home()
        recorded = self.record_with_one_pause(2, 2)
        screen = self.screen
        screen.press("create_setting_page__edit_button")
        screen.wait_for("editor__save_button")
        # The player is ready once the time reads the video's length.
        length = wait_until(lambda: self.shown_text(r"00:00/00:0[1-9]"), what="the editor's player").split("/")[1]

        # The playhead stands in the middle of the strip: dragging the strip left moves it on in the video.
        strip = self.extents("video_thumbnail_bar")
        playhead, cells = strip.x + strip.width // 2, strip.y + 64
        cut_s = 1.5
        self.drag(playhead, cells, playhead - int(cut_s * TIMELINE_PX_PER_S))
        wait_until(lambda: self.shown_text("00:01/" + length), what="the playhead at the first second")
        # A tap on the clip under the playhead selects it and opens the editing menu.
        screen.atspi.Registry.generateMouseEvent(playhead - 10, cells, "b1c")
        screen.press("editor__video_editing_menu__split_button")
        # The split selects the clip before it, which the delete then takes out.
        screen.press("editor__video_editing_menu__delete_button")
        # More than a second went: the editor shows a shorter video.
        wait_until(lambda: screen.find("ffmpeg_loading_dialog__title") is None
                   and self.shown_text(r"\d\d:\d\d/(?!%s)00:0[1-9]" % length), what="the cut")
        screen.press("editor__save_button")

        screen.wait_for("create_setting_page__upload_button")
        workflow, uploaded = self.publish()
        self.assertAlmostEqual(uploaded, recorded - cut_s, delta=DURATION_SLACK_S)
        self.assertTrue(workflow["request"]["workflow"]["title"].startswith("Untitled Workflow"))
        self.assert_recording_gone()

    def test_editor_records_with_the_timeline_editor_off_trims_and_publishes(self):
        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        screen.press("home_page__setting_page_button")
        switch = screen.wait_for("setting_page__new_video_editor_switch")
        self.assertTrue(switch.getState().contains(screen.atspi.STATE_CHECKED))
        screen.press("setting_page__new_video_editor_switch")
        wait_until(lambda: not switch.getState().contains(screen.atspi.STATE_CHECKED), what="the switch off")
        screen.press("setting_page__back_button")
        self.wait_for_home()

        recorded = self.record_with_one_pause(3.5, 3.5)
        screen.press("create_setting_page__edit_button")
        slider = self.extents("ThumbnailSlider")
        # The strip lies 32 px inside the slider on either side, a handle on each end of it; a handle
        # is taken a little outside the strip.
        strip_x, strip_width = slider.x + 32, slider.width - 64
        handles = slider.y + 26

        def x_of(second):
            return strip_x + round(strip_width * second / recorded)

        # The trim cuts at whole seconds; ends in the middle of a second leave no doubt which.
        keep_from, keep_to = 1.5, 5.5
        self.assertGreater(recorded, keep_to + 0.2)
        self.drag(strip_x - 10, handles, x_of(keep_from) - 10)
        self.drag(strip_x + strip_width + 10, handles, x_of(keep_to) + 10)
        screen.press("ConfirmButton")
        screen.press("SaveButton")

        screen.wait_for("create_setting_page__upload_button")
        workflow, uploaded = self.publish()
        self.assertAlmostEqual(uploaded, int(keep_to) - int(keep_from), delta=DURATION_SLACK_S)
        self.assert_recording_gone()

    def test_closing_the_window_while_recording_keeps_every_part_and_the_next_start_names_them(self):
        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        screen.press("home_page__camera_button")
        screen.press("RecordButton")
        screen.wait_for("RecordTimeIndicator")
        time.sleep(3)
        screen.press("RecordButton")
        screen.wait_for("DoneButton")
        screen.press("RecordButton")
        wait_until(lambda: screen.find("DoneButton") is None, what="the recording to go on")
        # The screen's clock counts recorded time, pauses excluded: the parts hold at least that.
        recorded = wait_until(lambda: self.shown_text(r"00:0[5-9]"), what="five seconds recorded")
        recorded_s = int(recorded.split(":")[1])

        # Nothing asks: the window closes and the program ends, as closing it always does.
        self.assertGreater(close_window("Vandrel Capture"), 0)
        wait_until(lambda: not self.program.running(), what="the program to end")
        self.assertEqual(self.program.process.returncode, 0, self.program.log())

        result = os.path.join(self.home, "Documents", "VandrelCapture", "result")
        folders = glob.glob(os.path.join(result, "unsaved_*"))
        self.assertEqual(len(folders), 1, os.listdir(result))
        parts = sorted(glob.glob(os.path.join(folders[0], "*.mp4")))
        self.assertEqual(len(parts), 2, parts)
        for part in parts:
            self.assertTrue(plays(part), part)
        self.assertGreaterEqual(sum(duration_of(part) for part in parts), recorded_s - DURATION_SLACK_S)

        # The next start: the recorder names where the parts are as it opens.
        screen = self.start_program()
        self.wait_for_home()
        screen.press("home_page__camera_button")
        wait_until(lambda: self.shown_text(r".*kept in .*" + re.escape(os.path.basename(folders[0])) + r".*"),
                   what="the kept parts named")
        self.assertEqual(sorted(glob.glob(os.path.join(folders[0], "*.mp4"))), parts)

    def test_a_failed_save_says_619_and_the_next_opening_shows_the_note_over_the_camera_view(self):
        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        screen.press("home_page__camera_button")
        # Two parts of a few seconds each: the record control comes back in the third second.
        screen.press("RecordButton")
        wait_until(lambda: self.recorded_s() >= 3, what="three seconds recorded")
        screen.press("RecordButton")
        screen.wait_for("DoneButton")
        paused_at = self.recorded_s()
        screen.press("RecordButton")
        wait_until(lambda: self.recorded_s() >= paused_at + 2, what="two more seconds recorded")
        screen.press("RecordButton")
        screen.wait_for("DoneButton")
        # A part that no longer plays: the merge refuses it, and saving fails.
        rec_temp = os.path.join(self.home, "Documents", "VandrelCapture", "rec_temp")
        parts = wait_until(lambda: len(glob.glob(os.path.join(rec_temp, "*.mp4"))) == 2
                           and sorted(glob.glob(os.path.join(rec_temp, "*.mp4"))), what="two parts stored")
        with open(parts[0], "wb") as damaged:
            damaged.write(b"not a video any more")
        screen.press("DoneButton")

        # The recorder closes to home, which says what failed until the user has read it.
        self.assertEqual(screen.text("error_dialog__title"), "Error 619")
        message = screen.text("error_dialog__message")
        self.assertRegex(message, r"^Saving video failed, the recorded parts are kept in .*unsaved_\d+$")
        kept = message.split(" kept in ")[1]
        self.assertEqual(len(glob.glob(os.path.join(kept, "*.mp4"))), 2, kept)
        box = self.extents("error_dialog__message")
        pixels = screen_pixels(box)
        # A white box with the words on it: white around, dark where the letters are.
        self.assertGreater(share_near(pixels, WHITE), 0.5)
        self.assertTrue(any(max(pixel) < 0x60 for pixel in pixels), "no letters drawn")
        screen.press("error_dialog__ok_button")
        screen.wait_gone("error_dialog__title")
        self.wait_for_home()

        # The next opening names the folder over the camera's picture, and keeps it there.
        screen.press("home_page__camera_button")
        note = wait_until(lambda: self.shown_text(r".*kept in .*" + re.escape(os.path.basename(kept))),
                          what="the kept parts named")
        screen.wait_for("RecordButton")
        box = self.extents(note)
        # The camera's picture has reached the screen: just above the bar, where the view shows
        # nothing else, the screen is no longer black.
        above = Box(box.x, box.y - 60, box.width, 40)
        wait_until(lambda: share_near(screen_pixels(above), (0, 0, 0), 16) < 0.5, what="the camera's picture")
        # Looked at twice, with the camera's picture painted anew between the looks.
        for look in ("first", "second"):
            share = share_near(screen_pixels(box), SNACK_BAR_GREY)
            self.assertGreater(share, 0.6, "%s look: the note's place shows %.0f%% of the note's grey"
                               % (look, share * 100))
            before = screen_pixels(above)
            wait_until(lambda: screen_pixels(above) != before, what="a new picture of the camera")
        # It stays until dismissed.
        screen.press("recorder__snack_bar_dismiss")
        wait_until(lambda: screen.find(note) is None, what="the note dismissed")
        self.assertLess(share_near(screen_pixels(box), SNACK_BAR_GREY), 0.2)


if __name__ == "__main__":
    unittest.main()
