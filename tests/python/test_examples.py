"""The Python examples end to end, each driven by keys injected with XTest."""
import os
import subprocess
import sys
import time

import numpy as np

EXAMPLES = os.environ.get("OCULOMATA_EXAMPLES_DIR",
                          os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python"))


def run(name, home):
    return subprocess.Popen([sys.executable, os.path.join(EXAMPLES, name)], env=dict(os.environ, HOME=str(home)),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def xdotool(*args):
    subprocess.run(["xdotool"] + list(args), check=True)


def wait_for_window(child, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end and child.poll() is None:
        if subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], capture_output=True).returncode == 0:
            time.sleep(0.8)
            return
        time.sleep(0.1)
    raise AssertionError("no window: " + (child.stderr.read() if child.poll() is not None else ""))


def test_grating_drifts_in_a_grey_window(oc, tmp_path):
    child = run("grating.py", tmp_path)
    try:
        wait_for_window(child)
        shot = tmp_path / "shot.png"
        subprocess.run(["import", "-window", "root", str(shot)], check=True)
        row = oc.Image().load(str(shot)).array()[384, :, 0].astype(int)
        window, outside = row[512 - 50:512 + 50], row[:200]
        assert (outside == 128).all()
        assert window.max() - window.min() > 100  # contrast 0.5 about the mean
        xdotool("key", "Escape")
        assert child.wait(timeout=20) == 0
    finally:
        child.kill()


def test_reaction_time_writes_a_row_per_trial(tmp_path):
    child = run("reaction_time.py", tmp_path)
    try:
        wait_for_window(child)
        # 20 trials, one large step down and nine small ones: 1 trial; then start.
        xdotool("key", "--delay", "60", "shift+Left", *["Left"] * 9, "space")
        end = time.monotonic() + 30
        while child.poll() is None and time.monotonic() < end:
            xdotool("key", "space")
            time.sleep(0.3)
        out, err = child.communicate(timeout=20)
        assert child.returncode == 0, err
        assert out.startswith("1 trial written to ")
        rows = open(out.split(" to ", 1)[1].strip()).read().splitlines()
        assert rows[0] == "trial,foreperiod_ms,rt_ms,anticipation" and len(rows) == 2
        trial, foreperiod, rt, anticipation = rows[1].split(",")
        assert trial == "1" and 500 - 17 <= float(foreperiod) <= 1500 + 17
        assert rt == "" or float(rt) >= 0
    finally:
        child.kill()


def screenshot(oc, path):
    subprocess.run(["import", "-window", "root", str(path)], check=True)
    return oc.Image().load(str(path)).array()[:, :, 0].astype(int)


def test_dots_move_inside_the_aperture(oc, tmp_path):
    child = run("dots.py", tmp_path)
    try:
        wait_for_window(child)
        first, second = screenshot(oc, tmp_path / "a.png"), screenshot(oc, tmp_path / "b.png")
        ys, xs = np.nonzero(first != second)  # only the dots change: the console stays
        assert len(xs) > 100
        r = np.hypot(xs - 512, ys - 384)
        assert r.max() <= 128 + 4 and r.max() > 100  # a 5 degree radius is about 128 pixels here
        xdotool("key", "Escape")
        assert child.wait(timeout=20) == 0
    finally:
        child.kill()


def stroop_run(tmp_path, escape):
    """Runs stroop.py, Space to begin, then R every 0.3 s; with escape, Escape once a row is
    written. Returns (status, stderr, rows, record)."""
    import glob
    import json
    child = run("stroop.py", tmp_path)

    def data():
        found = glob.glob(str(tmp_path / "Documents" / "Oculomata" / "data" / "stroop_*.csv"))
        return found[0] if found else None

    try:
        wait_for_window(child)
        xdotool("key", "space")
        end = time.monotonic() + 60
        while child.poll() is None and time.monotonic() < end:
            time.sleep(0.3)
            written = data() and len(open(data()).read().splitlines()) > 1
            xdotool("key", "Escape" if escape and written else "r")
        _, err = child.communicate(timeout=20)
        rows = [line.split(",") for line in open(data()).read().splitlines()]
        return child.returncode, err, rows, json.load(open(data()[:-4] + ".json"))
    finally:
        child.kill()


def test_stroop_writes_a_row_per_trial(tmp_path):
    status, err, rows, record = stroop_run(tmp_path, False)
    assert status == 0, err
    assert rows[0] == ["loops", "response", "correct", "rt_ms", "blocks.thisRepN", "blocks.thisTrialN",
                       "blocks.thisN", "blocks.thisIndex", "word", "ink", "congruent", "key", "trials.thisRepN",
                       "trials.thisTrialN", "trials.thisN", "trials.thisIndex"]
    assert len(rows) == 1 + 9 and record["ending"] == "completed"
    cells = [dict(zip(rows[0], r)) for r in rows[1:]]
    assert sorted(int(c["trials.thisIndex"]) for c in cells) == list(range(9))
    assert [int(c["trials.thisN"]) for c in cells] == list(range(9))
    for c in cells:
        assert c["loops"] == "blocks/trials" and c["response"] in ("r", "none")
        assert c["correct"] == ("1" if c["response"] == c["key"] else "0")
        assert (c["rt_ms"] == "") == (c["response"] == "none") and (c["rt_ms"] == "" or float(c["rt_ms"]) > 0)


def test_stroop_escape_ends_quietly_keeping_the_rows(tmp_path):
    status, err, rows, record = stroop_run(tmp_path, True)
    assert status == 0 and err == ""
    assert record["ending"] == "escape" and 1 <= len(rows) - 1 < 9
