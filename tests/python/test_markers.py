"""Markers from Python: the bytes of markers attached to flips reach a serial trigger (a
socat pty pair), in order, and the counts follow."""
import os
import select
import subprocess
import time

import pytest

if not hasattr(pytest.importorskip("oculomata._oculomata"), "Markers"):
    pytest.skip("a build without markers has no Markers", allow_module_level=True)


@pytest.fixture
def trigger(tmp_path):
    """A pty pair: (the program's end, a file descriptor on the trigger box's end)."""
    program, box = str(tmp_path / "program"), str(tmp_path / "box")
    socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + program, "pty,raw,echo=0,link=" + box],
                             stderr=subprocess.DEVNULL)
    for _ in range(500):
        if os.path.exists(program) and os.path.exists(box):
            break
        time.sleep(0.01)
    fd = os.open(box, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    yield program, fd
    os.close(fd)
    socat.terminate()
    socat.wait()


def read_bytes(fd, count, seconds=5):
    got = b""
    end = time.monotonic() + seconds
    while len(got) < count and time.monotonic() < end:
        if select.select([fd], [], [], 0.1)[0]:
            got += os.read(fd, 64)
    return got


def test_flip_markers_reach_a_serial_trigger(oc, canvas, trigger):
    program, box = trigger
    oc.Markers.openSerial(program, 115200)
    try:
        assert oc.Markers.outputs() == 1
        for code in (5, 200, 7):
            oc.Markers.onFlip(code, "stim%d" % code)
            assert oc.Markers.pending() == 1
            canvas.clear(oc.Color.black)
            canvas.flip()
            assert oc.Markers.pending() == 0
        oc.Markers.send(9, "now")
        assert oc.Markers.flush(2000)
        assert read_bytes(box, 4) == bytes([5, 200, 7, 9])
        with pytest.raises(oc.Error, match="MARKER ERROR"):
            oc.Markers.onFlip(256)  # a trigger port takes one byte
        with pytest.raises(TypeError):
            oc.Markers.send(1, "", 5.0)
        assert (oc.Markers.dropped(), oc.Markers.failed()) == (0, 0)
    finally:
        oc.Markers.close()
    assert oc.Markers.outputs() == 0


def test_a_missing_device_is_named(oc, tmp_path):
    with pytest.raises(oc.Error, match="MARKER ERROR") as e:
        oc.Markers.openSerial(str(tmp_path / "ttyNone"))
    assert "ttyNone" in str(e.value) and oc.Markers.outputs() == 0
