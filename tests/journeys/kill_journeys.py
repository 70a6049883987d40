"""A journey killed outright, as CTest kills one at its time-out, leaves no process and no folder behind."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import HERE, Journey, wait_until  # noqa: E402

# Where the held journey says that it runs; only the killing test sets it.
READY_VARIABLE = "VANDREL_HELD_JOURNEY_READY"


class HeldJourney(Journey):
    """A journey that starts everything a journey starts and then waits to be killed."""

    def test_held_on_the_login_page(self):
        ready = os.environ.get(READY_VARIABLE)
        if not ready:
            self.skipTest("started by KilledJourney only")
        screen = self.start_program()
        screen.wait_for("login_email_page__email_input")
        with open(ready + ".part", "w") as f:
            json.dump({"display": self.display.number, "workdir": self.workdir}, f)
        os.rename(ready + ".part", ready)
        wait_until(lambda: False, what="the journey to be killed")


def process_table():
    """pid -> (parent pid, start time) of every process now."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        # After the command: state, parent pid, ...; the start time is the 22nd field of the line.
        table[int(name)] = (int(fields[1]), fields[19])
    return table


def descendants(root):
    """pid -> start time of every process below root."""
    table = process_table()
    found, frontier = {}, [root]
    while frontier:
        parent = frontier.pop()
        for pid, (ppid, started) in table.items():
            if ppid == parent and pid not in found:
                found[pid] = started
                frontier.append(pid)
    return found


def command_of(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return os.path.basename(f.read().split(b"\0")[0].decode(errors="replace"))
    except OSError:
        return ""


def still_running(processes):
    """The processes of the list that still run: same pid and same start time, not a zombie."""
    table = process_table()
    running = []
    for pid, started in processes.items():
        if pid in table and table[pid][1] == started:
            try:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        continue
            except OSError:
                continue
            running.append(pid)
    return running


def using_folder(folder):
    """Processes that have the folder as their temporary folder or work in it: the journey's, however
    they were started and wherever they went in the process tree."""
    needle = ("TMPDIR=" + folder).encode() + b"\0"
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                environment = b"\0" + f.read()
            cwd = os.readlink("/proc/%s/cwd" % name)
        except OSError:
            continue
        if b"\0" + needle in environment or cwd.startswith(folder + os.sep):
            found.append(int(name))
    return found


class KilledJourney(unittest.TestCase):

    def test_a_journey_killed_mid_run_leaves_no_process_and_no_folder(self):
        scratch = tempfile.mkdtemp(prefix="vandrel-killed-journey-")
        self.addCleanup(shutil.rmtree, scratch, True)
        folder = os.path.join(scratch, "tmp")
        os.makedirs(folder)
        ready = os.path.join(scratch, "ready")
        log_path = os.path.join(scratch, "journey.log")
        environment = dict(os.environ, TMPDIR=folder)
        environment[READY_VARIABLE] = ready
        with open(log_path, "w") as log:
            journey = subprocess.Popen(
                [sys.executable, "-m", "unittest", "-v", "kill_journeys.HeldJourney.test_held_on_the_login_page"],
                cwd=HERE, env=environment, stdout=log, stderr=subprocess.STDOUT)

        def log_text():
            with open(log_path, errors="replace") as f:
                return f.read()[-4000:]

        started = {}

        def end_what_is_left():
            """A failed run does not leave its leftovers to the next test."""
            for pid in still_running(started) + using_folder(folder):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
        self.addCleanup(end_what_is_left)
        self.addCleanup(lambda: journey.poll() is None and journey.kill())

        wait_until(lambda: os.path.exists(ready) or journey.poll() is not None, what="the journey to run")
        self.assertIsNone(journey.poll(), "the journey ended by itself:\n" + log_text())
        with open(ready) as f:
            shown = json.load(f)
        started.update(descendants(journey.pid))
        commands = {command_of(pid) for pid in started}
        for expected in ("Xvfb", "dbus-daemon", "at-spi-bus-launcher", "localcloud", "VandrelCapture"):
            self.assertIn(expected, commands)
        self.assertTrue(os.path.isdir(shown["workdir"]))

        os.kill(journey.pid, signal.SIGKILL)
        journey.wait()

        def nothing_left():
            return not still_running(started) and not using_folder(folder) and not os.listdir(folder) \
                and not os.path.exists("/tmp/.X%d-lock" % shown["display"])
        try:
            wait_until(nothing_left, what="the killed journey's processes and folder to go")
        except AssertionError as error:
            left = sorted({command_of(pid) for pid in still_running(started) + using_folder(folder)})
            raise AssertionError("%s; still running: %s; in its folder: %s"
                                 % (error, left, os.listdir(folder))) from None


if __name__ == "__main__":
    unittest.main()
