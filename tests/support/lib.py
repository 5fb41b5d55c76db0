"""What the Python end-to-end tests share, as lib.sh is for the shell tests: the checks and what failed, the
bounded waits, the processes a test started (each ended by its id), and a private Xvfb."""
import os
import select
import signal
import subprocess
import time

failures = []
started = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(seconds, test, pump=None):
    """test's value once it is true, or its last value when seconds have passed; pump runs before each try."""
    until = time.monotonic() + seconds
    while True:
        if pump:
            pump()
        value = test()
        if value or time.monotonic() >= until:
            return value
        time.sleep(0.05)


def start(argv, env, **kw):
    p = subprocess.Popen(argv, env=env, **kw)
    started.append(p)
    return p


def stop(p):
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def stop_all():
    for p in reversed(started):
        stop(p)


def read_line_from(fd, seconds):
    """A line a child writes to the pipe it was given, or "" when none comes in time."""
    data = b""
    until = time.monotonic() + seconds
    while b"\n" not in data and time.monotonic() < until:
        if select.select([fd], [], [], 0.2)[0]:
            chunk = os.read(fd, 256)
            if not chunk:
                break
            data += chunk
    os.close(fd)
    return data.decode().strip()


def start_xvfb(env, logs, options=(), **kw):
    """A 1024 x 768 Xvfb on a display number it picks itself, DISPLAY set in env; False (a failed check) when it
    does not start. kw goes to start."""
    r, w = os.pipe()
    start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp", *options], env,
          pass_fds=[w], stderr=logs, **kw)
    os.close(w)
    display = read_line_from(r, 20)
    if not check(display != "", "Xvfb started"):
        return False
    env["DISPLAY"] = ":" + display
    return True
