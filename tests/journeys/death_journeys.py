"""A program that dies while it records, as a crash, `kill -9`, a logout or a shutdown ends it: the part it
was recording plays at the next opening of the recorder, up to about a second before the end, and a request
to end (SIGTERM) keeps all of it and ends with status 0, as closing the window does."""

import glob
import os
import re
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from create_journeys import duration_of  # noqa: E402
from harness import Journey, wait_until  # noqa: E402

# Ten in a row: an ending that spoils the running part now and then does not pass by luck.
ENDINGS = 10
# A recording reaches the disk a fragment (at most half a second) at a time; a death that its FFmpeg does
# not survive costs the fragment under way and what had not reached the muxer yet: about a second at most.
LOST_AT_MOST_S = 1.0
# Stream ends fall on whole frames and audio packets.
DURATION_SLACK_S = 0.25


def group_members(group):
    """The processes of the process group that have not ended (zombies excluded)."""
    members = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        # After the command: state, parent pid, process group.
        if int(fields[2]) == group and fields[0] != "Z":
            members.append(int(name))
    return members


def decoding_errors(path):
    """What FFmpeg reports when it decodes the whole file; empty when it plays to its end cleanly."""
    run = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"],
                         capture_output=True, text=True)
    return run.stderr.strip() or ("" if run.returncode == 0 else "exit status %d" % run.returncode)


class ProgramDeathJourney(Journey):

    def setUp(self):
        super().setUp()
        # The synthetic camera records into the temporary folder: this journey's own, apart from other runs.
        temporary = os.path.join(self.workdir, "tmp")
        os.makedirs(temporary)
        self.addCleanup(self._restore_environment, "TMPDIR", os.environ.get("TMPDIR"))
        os.environ["TMPDIR"] = temporary
        self.result = os.path.join(self.home, "Documents", "VandrelCapture", "result")

    def shown_seconds(self):
        """The recorded time on the recording screen, in whole seconds."""
        for name in self.screen.names():
            match = re.fullmatch(r"(\d\d):(\d\d)", name)
            if match:
                return int(match.group(1)) * 60 + int(match.group(2))
        return None

    def kept_folders(self):
        return set(glob.glob(os.path.join(self.result, "unsaved_*")))

    def record_then_end(self, end):
        """Records a part, pauses, records on and ends the program with `end` while it records. Returns the
        recorded seconds that the screen showed right before the end, and the program's exit status."""
        screen = self.screen
        screen.press("RecordButton")
        wait_until(lambda: (self.shown_seconds() or 0) >= 2, what="two seconds recorded")
        screen.press("RecordButton")
        screen.wait_for("DoneButton")
        stored = self.shown_seconds()
        screen.press("RecordButton")
        wait_until(lambda: screen.find("DoneButton") is None, what="the recording to go on")
        wait_until(lambda: (self.shown_seconds() or 0) >= stored + 3, what="three more seconds recorded")
        shown = self.shown_seconds()
        process = self.program.process
        end(process.pid)
        wait_until(lambda: process.poll() is not None, what="the program to end")
        # Its FFmpeg processes share its process group and die with it; the next start must not find them
        # still writing.
        wait_until(lambda: not group_members(process.pid), what="the program's children to end")
        return shown, process.returncode

    def open_recorder_and_find_the_parts(self, known):
        """Starts the program again and opens the recorder; returns the folder of parts it names that is
        not among the known ones."""
        screen = self.start_program()
        self.wait_for_home()
        screen.press("home_page__camera_button")

        def named():
            new = self.kept_folders() - known
            if len(new) != 1:
                return None
            folder = new.pop()
            return folder if self.shown_text(r".*" + re.escape(os.path.basename(folder)) + r".*") else None
        folder = wait_until(named, what="a new folder of kept parts named on screen")
        self.screen.wait_for("RecordButton")
        return folder

    def shown_text(self, pattern):
        return next((name for name in self.screen.names() if re.fullmatch(pattern, name, re.S)), None)

    def end_while_recording_again_and_again(self, signal_number, lost_at_most_s):
        self.sign_in_from_splash()
        self.wait_for_home()
        self.screen.press("home_page__camera_button")
        self.screen.wait_for("RecordButton")
        endings = []
        for attempt in range(1, ENDINGS + 1):
            known = self.kept_folders()
            shown, status = self.record_then_end(lambda pid: os.kill(pid, signal_number))
            folder = self.open_recorder_and_find_the_parts(known)
            parts = sorted(glob.glob(os.path.join(folder, "*.mp4")))
            with self.subTest(ending=attempt):
                # The stored part and the running one.
                self.assertEqual(len(parts), 2, os.listdir(folder))
                for part in parts:
                    self.assertEqual(decoding_errors(part), "", part)
                kept = sum(duration_of(part) for part in parts)
                endings.append((shown, kept, status))
                self.assertGreaterEqual(kept, shown - lost_at_most_s - DURATION_SLACK_S, parts)
                if signal_number != signal.SIGKILL:
                    self.assertEqual(status, 0, self.program.log())
        print("\n%s: shown / kept seconds, exit status: %s" % (
            signal.Signals(signal_number).name,
            ", ".join("%d / %.2f (%s)" % ending for ending in endings)), file=sys.stderr)

    def test_killed_ten_times_while_recording_the_running_part_plays_at_the_next_opening(self):
        self.end_while_recording_again_and_again(signal.SIGKILL, LOST_AT_MOST_S)

    def test_asked_to_end_ten_times_while_recording_ends_as_closing_does_and_keeps_every_second(self):
        # Ended as closing the window ends it: the running part is finished, nothing of it lost.
        self.end_while_recording_again_and_again(signal.SIGTERM, 0.0)


if __name__ == "__main__":
    unittest.main()
