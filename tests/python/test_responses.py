"""Timed responses from Python: waitKeys and getKeys with keys injected by XTest, key names,
the GIL released while waitKeys waits, and the canvas's frame arithmetic."""
import subprocess
import threading
import time

import pytest

from conftest import keys


def test_key_names_cover_every_code(oc):
    K = oc.Keyboard
    for code in range(K.KEY_COUNT):
        member = K.KeyCode(code)
        name = K.keyName(member)
        assert name == (member.name[4:] if member.name.startswith("NUM_") else member.name.lower())
        assert K.keyCode(name.upper()) == member
    for bad in (lambda: K.keyName(K.KeyCode(K.KEY_COUNT)), lambda: K.keyCode("no_such_key")):
        with pytest.raises(oc.Error) as info:
            bad()
        assert info.value.title == "ARGUMENT ERROR"


def onset_of(canvas, oc):
    canvas.clear(oc.Color.black)
    canvas.flip(1)
    return canvas.lastFlipTime()


def test_wait_keys_returns_the_key_with_rt_from_the_onset(oc, canvas):
    oc.Input.flushEvents()
    onset = onset_of(canvas, oc)
    keys("a", "j", "k", wait_s=0.3)
    r = oc.Input.waitKeys(["J", oc.Keyboard.K], since=onset)  # "a" is passed over
    assert (r.key, r.name, r.timedOut) == (oc.Keyboard.J, "j", False)
    assert r.rtMs == pytest.approx((r.time - onset).toMilliseconds()) and r.rtMs > 0
    assert oc.Input.waitKeys("k", timeoutMs=5000).key == oc.Keyboard.K  # what followed stayed queued


def test_wait_keys_times_out(oc, canvas):
    onset = onset_of(canvas, oc)
    r = oc.Input.waitKeys([oc.Keyboard.Q], timeoutMs=150, since=onset)
    assert r.timedOut and r.key == oc.Keyboard.UNBOUND and r.name == ""
    assert r.rtMs >= 150 and r.rtMs == pytest.approx((r.time - onset).toMilliseconds())


def test_get_keys_returns_the_queued_presses(oc, canvas):
    oc.Input.flushEvents()
    oc.Input.getKeys()  # the origin of the next rtMs
    origin = oc.Clock()
    typing = keys("b", "c", "b", wait_s=0.1)
    typing.wait()
    time.sleep(0.3)
    got = oc.Input.getKeys(["b"])
    assert [r.name for r in got] == ["b", "b"] and not any(r.timedOut for r in got)
    assert got[0].time < got[1].time and got[0].rtMs >= (got[0].time - origin).toMilliseconds() > 0
    assert oc.Input.getKeys() == []


@pytest.mark.parametrize("bad, error", [
    (dict(keys=["nonsense"]), "Error"), (dict(keys=[999]), "Error"), (dict(keys=[2.5]), "TypeError"),
    (dict(timeoutMs=float("nan")), "Error"), (dict(since=1.5), "TypeError"),
])
def test_wait_keys_refuses_bad_arguments(oc, bad, error):
    with pytest.raises(oc.Error if error == "Error" else TypeError):
        oc.Input.waitKeys(**dict(dict(timeoutMs=0), **bad))
    if "keys" in bad:
        with pytest.raises(oc.Error if error == "Error" else TypeError):
            oc.Input.getKeys(bad["keys"])


def test_wait_keys_lets_a_python_thread_run(oc, canvas):
    # The key comes from a Python thread: were the GIL held, the wait would time out.
    typed = []

    def type_later():
        time.sleep(0.4)
        typed.append(time.monotonic())
        subprocess.run(["xdotool", "key", "x"], check=True)

    t = threading.Thread(target=type_later)
    oc.Input.flushEvents()
    t.start()
    r = oc.Input.waitKeys(["x"], timeoutMs=10000)
    t.join()
    assert typed and not r.timedOut and r.key == oc.Keyboard.X


def test_frames_for_and_duration_of(oc, canvas):
    period = 1000.0 / canvas.getRefreshRate()
    assert [canvas.framesFor(ms) for ms in (0, 0.49 * period, 0.5 * period, 2.5 * period, 1000)] == \
        [0, 0, 1, 3, round(canvas.getRefreshRate())]
    assert canvas.durationOf(3) == pytest.approx(3 * canvas.getFrameDuration())
    for bad in (lambda: canvas.framesFor(-1), lambda: canvas.framesFor(float("nan")), lambda: canvas.durationOf(-1)):
        with pytest.raises(oc.Error) as info:
            bad()
        assert info.value.title == "ARGUMENT ERROR"
    canvas.flip(2)
    due = (canvas.nextOnsetDue() - canvas.lastFlipTime()).toMilliseconds()
    assert due == pytest.approx(2 * canvas.getFrameDuration(), rel=1e-3)
