"""Drives the real VandrelCapture program from outside, the way an assistive tool does.

Each journey gets its own session bus with an accessibility bus on it, its own localcloud and a fresh
home folder, so nothing one journey stores can help or hurt another. Controls are found by the
accessible names the screens give them; buttons are pressed through their accessible action and text
is typed as key events through the accessibility registry.

Everything a journey starts ends with the journey, however it ends: a journey that fails, that CTest
kills at its time-out (no clean-up code runs then) or that is interrupted leaves no process and no
folder behind. Each child dies with the journey (spawn), and a reaper outside the journey's process
tree ends whatever is left once the journey has gone and removes its folder (journey_reaper.py).
"""

import ctypes
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request
import uuid

OUTPUT_DIR = os.environ.get("VANDREL_OUTPUT_DIR", "")
SOURCE_DIR = os.environ.get("VANDREL_SOURCE_DIR", "")
HERE = os.path.dirname(os.path.abspath(__file__))

# A wait ends only when the journey would otherwise be killed: its own time-out is the one bound that
# only a hang reaches; how long a step takes depends on what else the machine does. A little is left
# for the clean-up and for the failure to say what was awaited.
_STARTED = time.monotonic()
_TEST_TIMEOUT_S = float(os.environ.get("VANDREL_TEST_TIMEOUT_S") or 3600)
_CLEANUP_S = 15.0

# Every process a journey starts, and all of theirs, carry this in their environment.
MARK_VARIABLE = "VANDREL_JOURNEY_MARK"

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def deadline():
    """When the waits of this test program give up."""
    return _STARTED + max(_TEST_TIMEOUT_S - _CLEANUP_S, _TEST_TIMEOUT_S / 2)


def _dies_with(parent):
    """Run in the child before it executes: the child is sent SIGTERM when the thread that started it
    ends, even when that thread's process was killed outright."""
    def arrange():
        _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
        # The parent may have gone before the request took effect.
        if os.getppid() != parent:
            os.kill(os.getpid(), signal.SIGTERM)
    return arrange


def spawn(args, **options):
    """Starts a child of the journey in a session of its own (so that _stop ends it with everything it
    started) that dies with the journey."""
    # The death signal follows the starting thread, not the process: a child started from a passing
    # thread would end with that thread.
    if threading.current_thread() is not threading.main_thread():
        raise AssertionError("journey children are started from the main thread")
    return subprocess.Popen(args, start_new_session=True, preexec_fn=_dies_with(os.getpid()), **options)


def _stop(process, grace=5.0, first_signal=signal.SIGTERM):
    """Ends a child this harness started, with its own process group (it was started in a new session)."""
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, first_signal)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(5)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout=None, what="condition"):
    """Polls until the predicate holds; a timeout is for waits whose length is what is being tested."""
    end = deadline() if timeout is None else min(deadline(), time.monotonic() + timeout)
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


class Localcloud:
    """localcloud on a fixed port, so that a stopped one can come back where the program looks for it."""

    def __init__(self, data_dir, port=None):
        self.data_dir = data_dir
        self.port = port or free_port()
        self.process = None
        self.log_path = os.path.join(data_dir, "localcloud.log")

    @property
    def base_url(self):
        return "http://127.0.0.1:%d" % self.port

    def start(self):
        log = open(self.log_path, "a")
        self.process = spawn(
            [os.path.join(OUTPUT_DIR, "localcloud"), "--port", str(self.port), "--data", self.data_dir],
            stdout=log, stderr=subprocess.STDOUT)
        wait_until(self._answers, what="localcloud on port %d" % self.port)

    def stop(self):
        _stop(self.process)
        self.process = None

    def _answers(self):
        try:
            self.call("GET", "/__control/seed")
            return True
        except OSError:
            if self.process.poll() is not None:
                raise AssertionError("localcloud ended: " + open(self.log_path).read())
            return False

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base_url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=max(1.0, deadline() - time.monotonic())) as answer:
            return json.loads(answer.read() or b"null")

    def requests(self, prefix=""):
        query = "?" + urllib.parse.urlencode({"path": prefix}) if prefix else ""
        return self.call("GET", "/__control/requests" + query)["requests"]

    def state(self):
        return self.call("GET", "/__control/state")

    def account(self, role):
        for user in self.call("GET", "/__control/seed")["users"]:
            if user["role"] == role and "idpPassword" not in user:
                return user["email"], user["password"]
        raise AssertionError("no seeded " + role)

    def flavor_config(self, flavor, into):
        with open(os.path.join(SOURCE_DIR, "config", flavor + ".json")) as f:
            text = f.read().replace("127.0.0.1:47800", "127.0.0.1:%d" % self.port)
        path = os.path.join(into, flavor + ".json")
        with open(path, "w") as f:
            f.write(text)
        return path


class VirtualDisplay:
    """A display of the journey's own: the pointer and the keys are the journey's alone, whatever
    other tests show on the shared display meanwhile."""

    def __init__(self):
        self.process = None
        self.number = None

    def start(self):
        # A number of its own far from the low ones that Xvfb hands out by itself: a server that is
        # just ending removes its socket after its lock, and a new server that took the freed number
        # at that moment would lose its socket to the old one's clean-up.
        candidates = random.Random(os.getpid() ^ time.monotonic_ns()).sample(range(200, 30000), 20)
        for number in candidates:
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            read_end, write_end = os.pipe()
            process = spawn(
                ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                 "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as answer:
                ready = answer.readline().strip()
            if ready:
                self.process = process
                self.number = number
                os.environ["DISPLAY"] = ":%d" % number
                return
            _stop(process)
        raise AssertionError("no Xvfb display could be started")

    def stop(self):
        _stop(self.process)


class AccessibilityBus:
    """A private session bus with the accessibility bus launcher on it."""

    def __init__(self):
        self.bus = None
        self.launcher = None

    def start(self):
        self.bus = spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            raise AssertionError("dbus-daemon gave no address")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        self.launcher = spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                              stderr=subprocess.DEVNULL)

    def stop(self):
        _stop(self.launcher)
        _stop(self.bus)


class Program:
    """One run of build/bin/VandrelCapture in a given home folder."""

    def __init__(self, home, config_file, flavor="GlobalDev", extra_env=None):
        # A Dev build makes the other region's program too, in its own folder.
        own = os.path.join(OUTPUT_DIR, "VandrelCapture")
        other = os.path.join(OUTPUT_DIR, flavor, "VandrelCapture")
        self.executable = other if os.path.exists(other) else own
        self.home = home
        self.config_file = config_file
        self.extra_env = extra_env or {}
        self.process = None

    def environment(self):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_MEDIA_BACKEND": "ffmpeg",
            "VANDREL_CONFIG_FILE": self.config_file,
            "VANDREL_CAMERA": "synthetic",
        })
        env.pop("QT_QPA_PLATFORM", None)
        env.update(self.extra_env)
        return env

    def start(self):
        os.makedirs(os.path.join(self.home, "runtime"), mode=0o700, exist_ok=True)
        self.log_path = os.path.join(self.home, "program.log")
        log = open(self.log_path, "a")
        self.process = spawn([self.executable], env=self.environment(), cwd=self.home,
                             stdout=log, stderr=subprocess.STDOUT)

    def stop(self):
        """Ends the program the way a killed or crashed one ends: no shut-down work runs (a SIGTERM would
        end it as closing its window does)."""
        _stop(self.process, first_signal=signal.SIGKILL)
        self.process = None

    def running(self):
        return self.process is not None and self.process.poll() is None

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()[-4000:]
        except OSError:
            return ""


class Screen:
    """What the running program shows, read through the accessibility registry."""

    def __init__(self, program):
        import pyatspi  # after the session bus exists: the library connects on first use
        self.atspi = pyatspi
        self.program = program

    def _application(self):
        desktop = self.atspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.program.process.pid:
                    return app
            except Exception:
                continue
        return None

    def _walk(self, node):
        """Every node below node; the tree changes under the walk while pages come and go, so a
        node that vanished midway is passed over (the next poll sees the settled tree)."""
        try:
            count = node.childCount
        except Exception:
            return
        for index in range(count):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            if child is None:
                continue
            yield child
            yield from self._walk(child)

    def find(self, name):
        """The showing control with this accessible name, or None."""
        app = self._application()
        if app is None:
            return None
        found = None
        for node in self._walk(app):
            try:
                if node.name == name and node.getState().contains(self.atspi.STATE_SHOWING):
                    found = node
            except Exception:
                continue
        return found

    def find_all(self, name):
        """Every showing control with this accessible name, in the order of the tree."""
        app = self._application()
        if app is None:
            return []
        found = []
        for node in self._walk(app):
            try:
                if node.name == name and node.getState().contains(self.atspi.STATE_SHOWING):
                    found.append(node)
            except Exception:
                continue
        return found

    def wait_for(self, name, timeout=None):
        def present():
            if not self.program.running():
                raise AssertionError("the program ended (status %s) while waiting for %s:\n%s"
                                     % (self.program.process.returncode, name, self.program.log()))
            return self.find(name)
        try:
            return wait_until(present, timeout, "control " + name)
        except AssertionError as error:
            # What was on screen instead is the first thing to read.
            raise AssertionError("%s; on screen: %s" % (error, self.names())) from None

    def wait_gone(self, name, timeout=None):
        wait_until(lambda: self.find(name) is None, timeout, "control %s to go" % name)

    def names(self):
        """Every named control that shows, for failure messages."""
        app = self._application()
        if app is None:
            return []
        names = []
        for node in self._walk(app):
            try:
                if node.name:
                    names.append(node.name)
            except Exception:
                continue
        return names

    def text(self, name):
        """The words the control shows: a field's text, or the description of a labelled text."""
        node = self.wait_for(name)
        if "Text" in node.get_interfaces():
            return node.queryText().getText(0, -1)
        return node.description

    def press(self, name, node=None):
        node = node or self.wait_for(name)
        wait_until(lambda: node.getState().contains(self.atspi.STATE_ENABLED), what=name + " enabled")
        action = node.queryAction()
        for index in range(action.nActions):
            if action.getName(index) in ("Press", "Toggle"):
                action.doAction(index)
                return
        raise AssertionError(name + " cannot be pressed")

    def click(self, name):
        """A left click at the control's centre, as the pointer would give it."""
        node = self.wait_for(name)
        box = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        self.atspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")
        return node

    def type_into(self, name, text):
        """Clicks into the field and types the text as key events, as a user would.

        There is no window manager on the virtual display, so the program's window is never the
        active one and no control reports the focused state; keys go to the window under the pointer,
        which the click puts there.
        Right after start-up a click can land before the window takes input (no window manager
        places it) and keys go astray; the user then clears the field and types again.
        """
        node = self.wait_for(name)
        # A password field reads as empty text, but its length is there.
        before = node.queryText().characterCount
        length_now = lambda: node.queryText().characterCount  # noqa: E731
        for _ in range(10):
            self.click(name)
            node.queryComponent().grabFocus()
            self.atspi.Registry.generateKeyboardEvent(0, text, self.atspi.KEY_STRING)
            # Settled: unchanged for a moment after the last key.
            last, steady, end = None, 0, time.monotonic() + 5
            while steady < 4 and time.monotonic() < end:
                time.sleep(0.1)
                current = length_now()
                steady = steady + 1 if current == last else 0
                last = current
            if last == before + len(text):
                return
            if last != before:
                # Keys lost on the way: take back what arrived and type it again.
                node.queryEditableText().deleteText(0, last)
        raise AssertionError("could not type %d characters into %s" % (len(text), name))

    def error_code(self):
        """The code of the error dialog on screen, after closing it with its button."""
        title = self.text("error_dialog__title")
        match = re.fullmatch(r"Error (\d+)", title)
        if not match:
            raise AssertionError("unexpected error title " + title)
        self.press("error_dialog__ok_button")
        self.wait_gone("error_dialog__title")
        return int(match.group(1))


# Until the home page lands, the program shows a stand-in label where home goes.
HOME_SIGNS = ("home_page__greeting", "Vandrel Capture: signed in")


class Journey(unittest.TestCase):
    """A fresh home folder, session bus and localcloud for each journey."""

    flavor = "GlobalDev"

    def setUp(self):
        if not OUTPUT_DIR:
            self.skipTest("needs VANDREL_OUTPUT_DIR (run it through ctest)")
        self.workdir = tempfile.mkdtemp(prefix="vandrel-journey-")
        self._start_reaper()
        # Registered early, so it runs late, once every process that writes there has ended.
        self.addCleanup(shutil.rmtree, self.workdir, True)
        self.home = os.path.join(self.workdir, "home")
        os.makedirs(self.home)
        cloud_data = os.path.join(self.workdir, "cloud")
        os.makedirs(cloud_data)
        self.display = VirtualDisplay()
        self.display.start()
        self._tell_reaper("display %d %d" % (self.display.number, self.display.process.pid))
        self.addCleanup(self.display.stop)
        self.bus = AccessibilityBus()
        self.bus.start()
        self.addCleanup(self.bus.stop)
        self.cloud = Localcloud(cloud_data)
        self.cloud.start()
        self.addCleanup(self.cloud.stop)
        self.config_file = self.cloud.flavor_config(self.flavor, self.workdir)
        self.program = None

    def _start_reaper(self):
        """The reaper learns of the journey's end through a pipe that only this process holds open.
        Registered first, so that closing it is the last clean-up: the reaper then finds nothing left
        when every clean-up has run, and everything when none has."""
        mark = "%s=%d-%s" % (MARK_VARIABLE, os.getpid(), uuid.uuid4().hex)
        read_end, write_end = os.pipe()
        try:
            subprocess.run([sys.executable, os.path.join(HERE, "journey_reaper.py"), mark, self.workdir],
                           stdin=read_end, check=True)
        finally:
            os.close(read_end)
        self._reaper_pipe = os.fdopen(write_end, "w", buffering=1)
        self.addCleanup(self._reaper_pipe.close)
        name, value = mark.split("=", 1)
        previous = os.environ.get(name)
        os.environ[name] = value
        self.addCleanup(self._restore_environment, name, previous)

    @staticmethod
    def _restore_environment(name, previous):
        if previous is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = previous

    def _tell_reaper(self, line):
        self._reaper_pipe.write(line + "\n")

    def start_program(self):
        self.program = Program(self.home, self.config_file, self.flavor)
        self.program.start()
        self.addCleanup(self.program.stop)
        self.screen = Screen(self.program)
        return self.screen

    def restart_program(self):
        self.program.stop()
        return self.start_program()

    def sign_in(self, email, password):
        screen = self.screen
        screen.type_into("login_email_page__email_input", email)
        wait_until(lambda: screen.text("login_email_page__email_input") == email, what="the typed address")
        if self.flavor.startswith("China"):
            screen.press("login_email_page__privacy_switch")
        screen.press("login_email_page__login_button")
        screen.type_into("login_password_page__password_input", password)
        screen.press("login_password_page__login_button")

    def wait_for_home(self):
        screen = self.screen
        wait_until(lambda: any(screen.find(name) for name in HOME_SIGNS) or not self.program.running(),
                   what="home")
        self.assertTrue(self.program.running(), self.program.log())

    def sign_in_from_splash(self, role="editor"):
        screen = self.start_program()
        # The splash page is gone in a blink when the service answers; the offline journey sees it.
        screen.wait_for("login_email_page__email_input")
        email, password = self.cloud.account(role)
        self.sign_in(email, password)
        return email

    def pick_first(self, selection, item):
        """Opens a picker from its row on the create page and takes its first entry."""
        self.screen.press(selection)
        self.screen.wait_for(item)
        self.screen.press(item, self.screen.find_all(item)[0])
        self.screen.wait_for("create_setting_page__upload_button")

    def upload(self):
        """Presses the create page's upload button until the task list shows. The page refuses an
        upload with 320 while a video's thumbnails are still being made, and shows nothing else of
        that work (on a busy machine that can take a while): a user closes the message and presses
        again."""
        screen = self.screen

        def accepted():
            screen.press("create_setting_page__upload_button")
            wait_until(lambda: screen.find("task_page__item") or screen.find("error_dialog__title"),
                       what="the task list or an error")
            if screen.find("task_page__item"):
                return True
            self.assertEqual(screen.error_code(), 320)
            return False
        wait_until(accepted, what="the upload accepted")

    def stored_files(self):
        """The program's persisted files under the home folder: path -> bytes."""
        files = {}
        data = os.path.join(self.home, ".local", "share")
        for root, _, names in os.walk(data):
            for name in names:
                path = os.path.join(root, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, data)] = f.read()
        return files

