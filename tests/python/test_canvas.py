"""Drawing read back as NumPy pixels, the batches from NumPy arrays, text, flip timing
against the frame log, and the GIL released while flip holds."""
import csv
import threading

import numpy as np
import pytest

W, H = 1024, 768


def frame(oc, canvas):
    """Shows the back buffer and reads the shown frame back (H x W x 3, top line first)."""
    canvas.flip(1)
    return oc.readPixels(canvas)


def test_rect_pixels(oc, canvas):
    canvas.clear(oc.Color.black)
    canvas.rect(oc.Rectangle(10, 20, 19, 24), oc.Color(1, 0, 0))
    px = frame(oc, canvas)
    lit = np.argwhere(px[:, :, 0] == 255)
    assert lit[:, 0].min() == 20 and lit[:, 0].max() == 24  # rows: both edges inclusive
    assert lit[:, 1].min() == 10 and lit[:, 1].max() == 19
    assert len(lit) == 5 * 10 and px[:, :, 1:].max() == 0


def test_dots_from_numpy_follow_the_round_rule(oc, canvas):
    xy = np.array([[100.0, 100.0], [200.3, 150.6], [300.5, 300.5]])
    d = 9.0
    canvas.clear(oc.Color.black)
    canvas.dots(xy, d, oc.Color.white)
    px = frame(oc, canvas)[:, :, 0]
    j, i = np.mgrid[0:H, 0:W]
    want = np.zeros((H, W), bool)
    for x, y in xy:
        want |= (i - x) ** 2 + (j - y) ** 2 <= (d / 2) ** 2
    assert np.array_equal(px == 255, want)


def test_dots_with_a_colour_each_and_square_shape(oc, canvas):
    xy = np.array([[50.0, 50.0], [60.0, 50.0]])
    colors = np.array([[1, 0, 0, 1], [0, 0, 1, 1]], float)
    canvas.clear(oc.Color.black)
    canvas.dots(xy, 3, colors, oc.Canvas.SQUARE_DOT)
    px = frame(oc, canvas)
    assert tuple(px[50, 50]) == (255, 0, 0) and tuple(px[50, 60]) == (0, 0, 255)
    assert (px[48:53, 48:53, 0] == 255).sum() == 9


def test_rects_and_lines_from_numpy(oc, canvas):
    canvas.clear(oc.Color.black)
    canvas.rects(np.array([[0, 0, 3, 3], [10, 10, 11, 12]], float), oc.Color.white)
    canvas.lines(np.array([[100, 200.5], [150, 200.5]]), 1, oc.Color.white)
    px = frame(oc, canvas)[:, :, 0]
    assert (px[0:4, 0:4] == 255).all() and (px[10:13, 10:12] == 255).all()
    assert (px[200, 100:150] == 255).sum() >= 49


@pytest.mark.parametrize("bad", [np.zeros((3, 3)), np.array([[np.nan, 1.0]])])
def test_batches_refuse_bad_input(oc, canvas, bad):
    with pytest.raises((oc.Error, ValueError)):
        canvas.dots(bad, 2, oc.Color.white)


def test_text_inside_its_measured_box(oc, canvas):
    font = oc.Font("DejaVu Sans", 32)
    box = font.measure("Hello")
    canvas.clear(oc.Color.black)
    canvas.text(font, "Hello", 100, 100, oc.Color.white)
    px = frame(oc, canvas)[:, :, 0]
    ys, xs = np.nonzero(px)
    assert len(xs) > 100
    assert xs.min() >= 100 + box.left and xs.max() <= 100 + box.right
    assert ys.min() >= 100 + box.top and ys.max() <= 100 + box.bottom


def test_flip_timing_in_periods(oc, canvas, tmp_path):
    """flip(1), flip(3) and flipAfter(2) in a Python loop: the frame log's intervals are the
    periods asked for, as the C++ loop gives (missed periods, on a busy machine, added)."""
    canvas.recordFrames(True)
    pattern = [("flip", 1), ("flip", 3), ("flipAfter", 2)] * 10
    for call, n in pattern:
        canvas.clear(oc.Color.black)
        getattr(canvas, call)(n)
    canvas.recordFrames(False)
    log = tmp_path / "frames.csv"
    canvas.saveFrameLog(str(log))
    rows = list(csv.DictReader(open(log)))[-len(pattern):]
    period = 1000.0 / canvas.getRefreshRate()
    asked = [int(r["periods"]) for r in rows]
    assert asked == [n for _, n in pattern]
    for before, row in zip(rows, rows[1:]):
        periods = float(row["interval_ms"]) / period
        assert round(periods) == int(before["periods"]) + int(row["failed"])
        assert abs(periods - round(periods)) < 0.05


def test_gil_is_released_while_flip_holds(oc, canvas):
    counts = [0]
    stop = threading.Event()

    def spin():
        while not stop.is_set():
            counts[0] += 1

    t = threading.Thread(target=spin)
    t.start()
    try:
        before = counts[0]
        canvas.flip(30)  # half a second
        during = counts[0] - before
    finally:
        stop.set()
        t.join()
    assert during > 10000


def test_second_open_raises_canvas_exists(oc, canvas):
    with pytest.raises(oc.Error) as info:
        canvas.set(1024, 768, 32, 60.0)
    assert info.value.title == "CANVAS_EXISTS" and info.value.kind == "Canvas"


def test_display_forwards_to_the_default_canvas(oc, canvas):
    assert oc.Display.getWidth() == W and oc.Display.getRefreshRate() == canvas.getRefreshRate()
    oc.Display.clear(oc.Color.black)
    oc.Display.dots(np.array([[5.0, 5.0]]), 1, oc.Color.white, oc.Canvas.SQUARE_DOT)
    assert frame(oc, canvas)[5, 5, 0] == 255
