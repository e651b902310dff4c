"""Each test process has its own Xvfb (started with -displayfd, never a fixed display
number) and its own home, so the user area and the keyboard are the test's alone."""
import ctypes
import os
import select
import signal
import subprocess
import sys
import tempfile

import pytest

_server = None


def _die_with_parent():
    # The server ends when the test process does, even after SIGKILL.
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_xvfb(screen="1024x768x24"):
    """Starts Xvfb on a display it chooses; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=_die_with_parent)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 20)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def pytest_configure(config):
    global _server
    _server, display = start_xvfb()
    os.environ["DISPLAY"] = display
    os.environ["HOME"] = tempfile.mkdtemp(prefix="oculomata-python-home-")
    os.environ.pop("OCULOMATA_PARTICIPANT", None)
    os.environ.pop("OCULOMATA_SESSION", None)


def pytest_unconfigure(config):
    if _server is not None:
        _server.terminate()
        _server.wait()


@pytest.fixture(scope="session")
def oc():
    """The module, initialized as a program's entry would."""
    import oculomata
    oculomata.initialize(["pytest"])
    return oculomata


@pytest.fixture
def canvas(oc):
    """An open 1024 x 768 canvas, closed after the test."""
    with oc.Canvas(1024, 768, 32, 60.0) as c:
        yield c


def keys(*names, delay_ms=50, wait_s=0.3):
    """Types keys with XTest (xdotool) in the background after wait_s; returns the process."""
    return subprocess.Popen(["sh", "-c", "sleep %s; xdotool key --delay %d %s" % (wait_s, delay_ms, " ".join(names))])


def python_child(code, env=None, **kw):
    """Runs code in a child Python with this test's display and home."""
    full = dict(os.environ)
    full.update(env or {})
    return subprocess.Popen([sys.executable, "-c", code], env=full, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, **kw)
