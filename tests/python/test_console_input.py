"""The console edits a Python Variable through keys injected with XTest; input events,
typed text and key waits reach Python."""
import threading
import time

import pytest

from conftest import keys


def flip_until(canvas, done, seconds=5.0):
    end = time.monotonic() + seconds
    while not done() and time.monotonic() < end:
        canvas.flip(1)
    return done()


def test_variable_is_edited_by_the_console(oc, canvas):
    oc.Console.switchdrawing(True)
    try:
        width = oc.Variable(20, "Bar Width", oc.Range(2, 60), 10, 1)
        ratio = oc.Variable(0.5, "Ratio", oc.Range(0.0, 1.0), 0.1, 0.05)
        assert (width.label, width.majorStep, width.minorStep) == ("Bar Width", 10, 1)
        assert isinstance(width.value, int) and isinstance(ratio.value, float)
        injected = keys("Right", "Right", "shift+Right", "Down", "Right", "Right")
        assert flip_until(canvas, lambda: ratio.value != 0.5 and width.value == 32 and injected.poll() is not None
                          and abs(ratio.value - 0.6) < 1e-12)
        assert width.value == 32 and ratio.value == 0.6  # on the grid of the steps
        width.value = 60
        injected = keys("Up", "Right")
        flip_until(canvas, lambda: injected.poll() is not None, 3)
        for _ in range(10):
            canvas.flip(1)
        assert width.value == 60  # a step out of the range is refused
        assert [label for label, _ in oc.Console.values()][-2:] == ["Bar Width", "Ratio"]
        del width, ratio
        assert "Bar Width" not in [label for label, _ in oc.Console.values()]
    finally:
        oc.Console.switchdrawing(False)


def test_events_and_text(oc, canvas):
    oc.Input.flushEvents()
    oc.Input.flushText()
    injected = keys("a", "space")
    events, texts = [], []

    def read():
        while (e := oc.Input.nextEvent()) is not None:
            events.append(e)
        while (t := oc.Input.nextText()) is not None:
            texts.append(t.text)
        return sum(e.kind == oc.InputEvent.KEY_UP for e in events) >= 2

    assert flip_until(canvas, read)
    injected.wait()
    downs = [e.code for e in events if e.kind == oc.InputEvent.KEY_DOWN]
    assert downs == [int(oc.Keyboard.A), int(oc.Keyboard.SPACE)]
    assert "".join(texts) == "a "
    assert all(isinstance(e.time, oc.Clock) for e in events)


def test_keyboard_wait_releases_the_gil(oc, canvas):
    ticks = [0]
    stop = threading.Event()

    def spin():
        while not stop.is_set():
            ticks[0] += 1

    t = threading.Thread(target=spin)
    t.start()
    keys("x", wait_s=0.5)
    oc.Keyboard.wait(oc.Keyboard.X, oc.Keyboard.PUSHED)
    stop.set()
    t.join()
    assert ticks[0] > 10000


def test_ask_text(oc, canvas):
    font = oc.Font("DejaVu Sans", 24)
    keys("h", "i", "BackSpace", "o", "Return", wait_s=0.5)
    assert oc.askText(canvas, font, "Name?") == "ho"
    keys("Escape", wait_s=0.5)
    with pytest.raises(oc.TextEntryAbandoned) as info:
        oc.askText(canvas, font, "Name?")
    assert info.value.title == "TEXT ENTRY ABANDONED" and isinstance(info.value, oc.Error)


def test_form_is_answered_by_keys_and_its_validator_asks_again(oc, canvas):
    font = oc.Font("DejaVu Sans", 24)
    seen = []

    def even(line):
        seen.append(line)
        return "" if int(line) % 2 == 0 else "An even number, please."

    form = oc.Form(font).choice("hand", "Hand?", ["left", "right"]).text("n", "A number?", even)
    assert form.columns() == ["hand", "hand_ms", "n", "n_ms"]
    # From no choice, Right twice reaches the second option; 3 is refused and asked again; 4 is taken; Return twice ends it.
    keys("Right", "Right", "Tab", "3", "Return", "BackSpace", "4", "Return", "Return", wait_s=0.6)
    answers = form.show(canvas)
    assert answers["hand"].text == "right" and answers["hand"].index == 1
    assert answers["n"].text == "4" and seen[:2] == ["3", "4"]
    assert answers.names() == ["hand", "n"] and 0 < answers["hand"].ms <= answers["n"].ms
    keys("Escape", wait_s=0.6)
    with pytest.raises(oc.TextEntryAbandoned):
        oc.Form(font).text("x", "X?").show(canvas)
