"""Resident memory of the real VandrelCapture program over a session of uploads.

The program is started and driven the way the journeys drive it (tests/journeys/harness.py: its own
display, accessibility bus and localcloud, a fresh home folder): sign in, then for each upload the
home page's import button, the system's file dialog, the create page's upload button, and the task
list until the task reads Uploaded. Once the program is idle again (the executor has gone idle and
the resident size has settled) its resident size is read from /proc/<pid>/status and smaps_rollup.
During each step the largest resident size is kept: the kernel's high-water mark, reset at each
step's start, so that no short peak between two samples is missed.

The question: does memory come back after an upload, or does each one leave the program bigger?
Goal: after the tenth upload within 15 % of after the first.

Usage: bench_gui_memory [--uploads N (10)] [--seconds S (20)] [--size WxH (1280x720)] [--smaps DIR]
Environment variables reach the program: MALLOC_ARENA_MAX=1 bench_gui_memory runs it with one arena.
"""

import argparse
import json
import os
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
os.environ.setdefault("VANDREL_SOURCE_DIR", SOURCE)
os.environ.setdefault("VANDREL_OUTPUT_DIR", os.path.join(SOURCE, "build", "bin"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "journeys"))

from harness import Journey, wait_until  # noqa: E402

OPTIONS = argparse.Namespace(uploads=10, seconds=20, size="1280x720", smaps=None)

# The executor's steps, in the order the log names them.
STEPS = ("probe", "transcode", "upload", "workflow")


def kib_fields(path, names):
    """The named "Name: N kB" fields of a /proc file, in MiB."""
    values = {}
    try:
        with open(path) as f:
            for line in f:
                name, _, rest = line.partition(":")
                if name in names:
                    values[name] = int(rest.split()[0]) / 1024.0
    except OSError:
        pass
    return values


def resident(pid):
    return kib_fields("/proc/%d/status" % pid, ("VmRSS",)).get("VmRSS", 0.0)


def breakdown(pid):
    """Where the resident memory lies, in MiB: the allocator's main heap, other anonymous memory (the
    arenas of other threads, thread stacks, large blocks mapped on their own), shared memory (the
    window's image on the X server), and the files mapped (the program, its libraries, fonts)."""
    parts = {"heap": 0.0, "other anonymous": 0.0, "shared": 0.0, "files": 0.0}
    name = None
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                fields = line.split()
                if not fields[0].endswith(":"):
                    name = " ".join(fields[5:])
                elif fields[0] == "Rss:":
                    size = int(fields[1]) / 1024.0
                    if name == "[heap]":
                        parts["heap"] += size
                    elif name.startswith(("/dev/shm", "/SYSV", "/memfd:")):
                        parts["shared"] += size
                    elif name.startswith("/"):
                        parts["files"] += size
                    else:
                        parts["other anonymous"] += size
    except OSError:
        pass
    return parts


def step_of(line):
    """The step an "Upload task {...}" log line starts, from what the task already has."""
    marker = "Upload task "
    at = line.find(marker)
    if at < 0:
        return None
    try:
        task = json.loads(line[at + len(marker):])
    except ValueError:
        return None
    if task.get("videoDuration") is None:
        return "probe"
    if not task.get("videoTranscoded"):
        return "transcode"
    if not task.get("videoUpload"):
        return "upload"
    return "workflow"


class Watch(threading.Thread):
    """Follows the program's log for the step it is in and keeps the largest resident size of each
    phase: the high-water mark when the kernel lets it be reset, else the largest sample."""

    def __init__(self, pid, log_path):
        super().__init__(daemon=True)
        self.pid = pid
        self.log_path = log_path
        self.offset = os.path.getsize(log_path) if os.path.exists(log_path) else 0
        self.lock = threading.Lock()
        self.phase = None
        self.sampled = 0.0
        self.peaks = {}
        self.running = True
        self.can_reset = self._reset_high_water()

    def _reset_high_water(self):
        try:
            with open("/proc/%d/clear_refs" % self.pid, "w") as f:
                f.write("5")
            return True
        except OSError:
            return False

    def enter(self, phase):
        """Ends the current phase, keeping its peak, and starts the next."""
        with self.lock:
            if phase == self.phase:
                return
            if self.phase is not None:
                peak = self.sampled
                if self.can_reset:
                    peak = max(peak, kib_fields("/proc/%d/status" % self.pid, ("VmHWM",)).get("VmHWM", 0.0))
                self.peaks[self.phase] = max(self.peaks.get(self.phase, 0.0), peak)
            self.phase = phase
            self.sampled = 0.0
            if self.can_reset:
                self._reset_high_water()

    def take_peaks(self):
        with self.lock:
            peaks, self.peaks = self.peaks, {}
            return peaks

    def _new_lines(self):
        try:
            with open(self.log_path, errors="replace") as f:
                f.seek(self.offset)
                text = f.read()
        except OSError:
            return []
        # Only whole lines: the rest is read again next time.
        end = text.rfind("\n") + 1
        self.offset += len(text[:end].encode("utf-8", errors="replace"))
        return text[:end].splitlines()

    def run(self):
        while self.running:
            for line in self._new_lines():
                step = step_of(line)
                if step:
                    self.enter(step)
            with self.lock:
                self.sampled = max(self.sampled, resident(self.pid))
            time.sleep(0.01)


def settled(pid, quiet=3.0, bound=60.0):
    """The resident size once it has not moved by more than 0.1 MiB for quiet seconds (the idle
    executor's trim and whatever the pages free run right after the last step)."""
    end = time.monotonic() + bound
    last, since = resident(pid), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.2)
        now = resident(pid)
        if abs(now - last) > 0.1:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            break
    return last


def make_clip(path, seconds, size):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=%s:rate=30" % size,
                    "-f", "lavfi", "-i", "sine=frequency=440", "-t", str(seconds), "-c:v", "libx264",
                    "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path], check=True)


class GuiMemory(Journey):

    def test_uploads(self):
        clip = os.path.join(self.workdir, "clip.mp4")
        make_clip(clip, OPTIONS.seconds, OPTIONS.size)
        with open(os.path.join(SOURCE, "assets", "translations", "en.json"), encoding="utf-8") as f:
            uploaded = json.load(f)["task_page__task_status_succeed"]

        self.sign_in_from_splash()
        self.wait_for_home()
        screen = self.screen
        screen.wait_for("home_page__gallery_button")
        pid = self.program.process.pid
        watch = Watch(pid, self.program.log_path)
        watch.start()
        self.addCleanup(setattr, watch, "running", False)

        print("VandrelCapture, %d uploads of a %d s %s clip in one session%s"
              % (OPTIONS.uploads, OPTIONS.seconds, OPTIONS.size,
                 ", MALLOC_ARENA_MAX=" + os.environ["MALLOC_ARENA_MAX"] if "MALLOC_ARENA_MAX" in os.environ else ""))
        if not watch.can_reset:
            print("(the high-water mark cannot be reset here: peaks are the largest of 10 ms samples)")
        columns = ("after", "VmRSS", "anon", "file", "Pss", "peak: pick", "probe", "transcode", "upload", "workflow")
        print(("%-8s" + " %9s" * (len(columns) - 1)) % columns)
        figures = {}

        def report(label, peaks):
            status = kib_fields("/proc/%d/status" % pid, ("VmRSS", "RssAnon", "RssFile", "RssShmem"))
            rollup = kib_fields("/proc/%d/smaps_rollup" % pid, ("Pss",))
            figures[label] = status.get("VmRSS", 0.0)
            cells = [status.get("VmRSS", 0.0), status.get("RssAnon", 0.0),
                     status.get("RssFile", 0.0) + status.get("RssShmem", 0.0), rollup.get("Pss", 0.0)]
            cells += [peaks.get(phase) for phase in ("pick",) + STEPS]
            print(("%-8s" + " %9s" * len(cells))
                  % ((label,) + tuple("-" if c is None else "%.1f" % c for c in cells)), flush=True)

        settled(pid)
        report("start", {})
        for number in range(1, OPTIONS.uploads + 1):
            watch.enter("pick")
            screen.press("home_page__gallery_button")
            screen.wait_for("Open")
            screen.type_into("File name:", '"%s"' % clip)
            screen.press("Open")
            screen.wait_for("create_setting_page__upload_button")
            self.upload()
            wait_until(lambda: len(screen.find_all(uploaded)) == number, what="upload %d finished" % number)
            watch.enter("idle")
            settled(pid)
            report(str(number), watch.take_peaks())
            if OPTIONS.smaps:
                with open("/proc/%d/smaps" % pid) as source, \
                        open(os.path.join(OPTIONS.smaps, "smaps-%d" % number), "w") as copy:
                    copy.write(source.read())
            screen.press("task_page__back_button")
            screen.wait_for("home_page__gallery_button")
        watch.running = False
        print("after %d, by kind (MiB): %s" % (OPTIONS.uploads, ", ".join(
            "%s %.1f" % item for item in breakdown(pid).items())))
        if "1" in figures:
            last = str(OPTIONS.uploads)
            print("after %s / after 1: %.3f (goal: at most 1.15)" % (last, figures[last] / figures["1"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--uploads", type=int, default=OPTIONS.uploads)
    parser.add_argument("--seconds", type=int, default=OPTIONS.seconds)
    parser.add_argument("--size", default=OPTIONS.size)
    parser.add_argument("--smaps", metavar="DIR", help="keep the program's memory map after each upload there")
    parser.parse_args(namespace=OPTIONS)
    result = unittest.TextTestRunner(stream=sys.stderr, verbosity=0).run(GuiMemory("test_uploads"))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
