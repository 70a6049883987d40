"""Where a recording waits while it is made, tried on the real program: a program killed while it records
and a machine restarted afterwards (its temporary folder emptied), and two copies of the program
running at once on one home folder."""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import HOME_SIGNS, Journey, Program, Screen, wait_until  # noqa: E402

# Stream copies end on whole frames and audio packets.
DURATION_SLACK_S = 0.25


def seconds_of(path):
    """The file's length, or None when it does not play."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                         capture_output=True, text=True)
    try:
        return float(out.stdout.strip())
    except ValueError:
        return None


def processes_mentioning(text):
    """The processes whose command line names the text."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                if text.encode() in f.read():
                    found.append(int(name))
        except OSError:
            continue
    return found


class RecordingFolderJourney(Journey):

    def setUp(self):
        super().setUp()
        # The program's own temporary folder, which the journey empties as a restart of the machine does.
        self.system_temp = os.path.join(self.workdir, "tmp")
        os.makedirs(self.system_temp)

    def start_program(self):
        self.program = self.new_program()
        self.screen = Screen(self.program)
        return self.screen

    def new_program(self):
        program = Program(self.home, self.config_file, self.flavor, {"TMPDIR": self.system_temp})
        program.start()
        self.addCleanup(program.stop)
        return program

    def folder(self, name):
        return os.path.join(self.home, "Documents", "VandrelCapture", name)

    def shown_text(self, screen, pattern):
        return next((name for name in screen.names() if re.fullmatch(pattern, name)), None)

    def recorded_seconds(self, screen, at_least):
        """Waits until the screen's clock (recorded time, pauses excluded) shows at least so many seconds."""
        def shown():
            text = self.shown_text(screen, r"\d\d:\d\d")
            if text is None:
                return None
            minutes, seconds = text.split(":")
            total = int(minutes) * 60 + int(seconds)
            return total if total >= at_least else None
        return wait_until(shown, what="%d seconds recorded" % at_least)

    def record_a_part_then_go_on(self, screen, first_s):
        """Records a first part, pauses, and records on."""
        screen.press("home_page__camera_button")
        screen.press("RecordButton")
        screen.wait_for("RecordTimeIndicator")
        self.recorded_seconds(screen, first_s)
        screen.press("RecordButton")
        # Done shows only while the recorder is not recording.
        screen.wait_for("DoneButton")
        screen.press("RecordButton")
        wait_until(lambda: screen.find("DoneButton") is None, what="the recording to go on")

    def test_a_recording_killed_with_the_program_outlives_an_emptied_temporary_folder(self):
        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        self.record_a_part_then_go_on(screen, 3)
        recorded_s = self.recorded_seconds(screen, 6)

        # The part under way is written in a folder of the user's own, nothing of it in the shared one.
        camera = self.folder("rec_camera")
        running = glob.glob(os.path.join(camera, "*.mp4"))
        self.assertEqual(len(running), 1, os.listdir(self.folder("")))
        self.assertEqual(os.stat(camera).st_uid, os.getuid())
        self.assertEqual([f for _, _, files in os.walk(self.system_temp) for f in files if f.endswith(".mp4")], [])

        # Killed outright; its camera's FFmpeg finishes the file once the program is gone.
        os.kill(self.program.process.pid, signal.SIGKILL)
        self.program.process.wait()
        wait_until(lambda: not processes_mentioning(running[0]), what="the camera's FFmpeg to end")
        # The machine restarts: its temporary folder is emptied.
        shutil.rmtree(self.system_temp)
        os.makedirs(self.system_temp)

        screen = self.start_program()
        self.wait_for_home()
        screen.press("home_page__camera_button")
        note = wait_until(lambda: self.shown_text(screen, r".*kept in .*unsaved_.*"), what="the kept parts named")
        folders = glob.glob(os.path.join(self.folder("result"), "unsaved_*"))
        self.assertEqual(len(folders), 1, os.listdir(self.folder("result")))
        self.assertIn(os.path.basename(folders[0]), note)
        parts = sorted(glob.glob(os.path.join(folders[0], "*.mp4")))
        lengths = [seconds_of(part) for part in parts]
        kept_s = sum(length for length in lengths if length)
        print("recorded %d s before the kill; kept %d parts, %.2f s of them playing: %s"
              % (recorded_s, len(parts), kept_s, lengths), file=sys.stderr)
        # The stored part and the one under way at the kill.
        self.assertEqual(len(parts), 2, parts)
        self.assertIn(os.path.basename(running[0]), [os.path.basename(part) for part in parts])
        self.assertIsNotNone(lengths[0], parts[0])
        self.assertEqual(glob.glob(os.path.join(camera, "*.mp4")), [])

    def test_a_second_copy_leaves_the_first_copys_parts_and_the_first_saves_them(self):
        self.sign_in_from_splash()
        self.wait_for_home()
        first = self.screen
        self.record_a_part_then_go_on(first, 3)
        self.recorded_seconds(first, 6)
        first.press("RecordButton")
        first.wait_for("DoneButton")
        recorded_s = self.recorded_seconds(first, 6)
        temp = self.folder("rec_temp")
        parts = sorted(glob.glob(os.path.join(temp, "*.mp4")))
        self.assertEqual(len(parts), 2, os.listdir(temp))

        # The same user starts the program again and opens its recorder.
        second = Screen(self.new_program())
        wait_until(lambda: any(second.find(name) for name in HOME_SIGNS), what="the second copy's home")
        second.press("home_page__camera_button")
        record = second.wait_for("RecordButton")
        wait_until(lambda: record.getState().contains(second.atspi.STATE_ENABLED), what="the second recorder open")
        self.assertEqual(sorted(glob.glob(os.path.join(temp, "*.mp4"))), parts)
        self.assertEqual(glob.glob(os.path.join(self.folder("result"), "unsaved_*")), [])

        # The first copy's Done saves both of its parts.
        first.press("DoneButton")
        first.wait_for("create_setting_page__upload_button")
        results = glob.glob(os.path.join(self.folder("result"), "*.mp4"))
        self.assertEqual(len(results), 1, os.listdir(self.folder("result")))
        saved_s = seconds_of(results[0])
        print("recorded %d s in two parts; saved %s s" % (recorded_s, saved_s), file=sys.stderr)
        self.assertGreaterEqual(saved_s, recorded_s - DURATION_SLACK_S)
        self.assertEqual(glob.glob(os.path.join(self.folder("result"), "unsaved_*")), [])


if __name__ == "__main__":
    unittest.main()
