"""Ends what a journey started once the journey itself has ended, however it ended.

A journey that CTest kills at its time-out, or that is interrupted, runs none of its clean-up code.
The harness therefore starts this reaper first, outside its own process tree, with the read end of a
pipe whose write end only the journey holds: the pipe reads as ended when the journey closes it at
its last clean-up or when the journey's process is gone. The reaper then ends every process that
carries the journey's mark in its environment (every child of the journey and all of theirs inherit
it), removes the journey's folder, and the lock and socket of its display server when the server
was killed before it could remove them itself.

    journey_reaper.py MARK FOLDER      (standard input: the journey's pipe)

Lines the journey writes on the pipe while it runs:
    display NUMBER PID     its display server, for the server's lock and socket
"""

import os
import shutil
import signal
import sys
import time

# A process that ignores the request to end for this long is killed.
TERM_GRACE_S = 10.0
# A killed process that is still there after this long cannot be ended from here.
GIVE_UP_S = 300.0


def marked_processes(mark):
    """The pids of every process whose environment carries the mark, except this one."""
    needle = mark.encode() + b"\0"
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                environment = f.read()
        except OSError:
            continue
        if (b"\0" + needle) in (b"\0" + environment):
            found.append(int(name))
    return found


def signal_all(pids, number):
    for pid in pids:
        try:
            os.kill(pid, number)
        except (ProcessLookupError, PermissionError):
            pass


def end_marked_processes(mark):
    """Asks every marked process to end, kills those that do not, and goes on until none is left:
    a process may start another while it is being ended."""
    asked = {}
    give_up = time.monotonic() + GIVE_UP_S
    while time.monotonic() < give_up:
        pids = marked_processes(mark)
        if not pids:
            return
        now = time.monotonic()
        for pid in pids:
            if pid not in asked:
                asked[pid] = now
                signal_all([pid], signal.SIGTERM)
            elif now - asked[pid] > TERM_GRACE_S:
                signal_all([pid], signal.SIGKILL)
        time.sleep(0.1)


def pid_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def remove_display_files(number, pid):
    """A display server killed outright leaves its lock and socket; another server may already own
    the number again, so only a lock that still names ours goes."""
    lock = "/tmp/.X%d-lock" % number
    try:
        with open(lock) as f:
            owner = int(f.read().strip() or 0)
    except (OSError, ValueError):
        return
    if owner != pid or pid_alive(pid):
        return
    for path in ("/tmp/.X11-unix/X%d" % number, lock):
        try:
            os.remove(path)
        except OSError:
            pass


def main():
    mark, folder = sys.argv[1], sys.argv[2]
    # Out of the journey's process tree, so that whatever ends the journey's tree leaves this one:
    # the parent returns at once and the journey reaps it.
    if os.fork() != 0:
        os._exit(0)
    os.setsid()
    os.chdir("/")
    # Nothing of the journey's terminal or of its output: a reaper must not keep them open.
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (1, 2):
        os.dup2(devnull, fd)
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)

    displays = []
    for line in sys.stdin:
        words = line.split()
        if len(words) == 3 and words[0] == "display":
            displays.append((int(words[1]), int(words[2])))
    # The pipe has ended: the journey closed it or is gone.
    end_marked_processes(mark)
    shutil.rmtree(folder, ignore_errors=True)
    for number, pid in displays:
        remove_display_files(number, pid)


if __name__ == "__main__":
    main()
