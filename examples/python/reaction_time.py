"""Simple reaction time: after a random foreperiod a white square appears; press space as
soon as you see it.

The Python form of examples/reaction_time.cpp. The reaction time is taken from the time
stamped on the key event and measured from the square's onset on screen
(lastFlipTime). One row per trial goes to a data file in the user area: trial,
foreperiod_ms, rt_ms (empty without a press in the window), anticipation. Space starts;
the arrow keys set the number of trials on the console first. Escape ends early.
"""
import oculomata as oc

oc.initialize()
trials = oc.Variable(20, "Trials", oc.Range(1, 500), 10, 1)
oc.Console.switchdrawing(True)


def responses(onset, result):
    """Reads the queued events; True when escape went down."""
    while (e := oc.Input.nextEvent()) is not None:
        if e.kind != oc.InputEvent.KEY_DOWN:
            continue
        if e.code == oc.Keyboard.ESCAPE:
            return True
        if e.code != oc.Keyboard.SPACE:
            continue
        if onset is None or e.time < onset:
            result["anticipation"] = True
        elif result["rt"] is None:
            result["rt"] = (e.time - onset).toMilliseconds()
    return False


with oc.Canvas(oc.Canvas.FULLSCREEN) as win:
    T = win.getFrameDuration()
    fixation = oc.Rectangle(4, 4).centering(win.getHcenter(), win.getVcenter())
    square = oc.Rectangle(100, 100).centering(win.getHcenter(), win.getVcenter())

    def blank():
        win.clear(oc.Color.black)
        win.rect(fixation, oc.Color(0.5, 0.5, 0.5))

    oc.Input.flushEvents()
    start = None
    while start is None:
        blank()
        x, y = win.getHcenter() - 230, win.getVcenter() - 60
        win.msg("Press SPACE as soon as the white square appears.", x, y, oc.Color.white)
        win.msg("SPACE: start      ESCAPE: quit", x, y + 24, oc.Color.gray)
        win.flip()
        while (e := oc.Input.nextEvent()) is not None:
            if e.kind == oc.InputEvent.KEY_DOWN and e.code in (oc.Keyboard.SPACE, oc.Keyboard.ESCAPE):
                start = e.code == oc.Keyboard.SPACE
    oc.Console.switchdrawing(False)

    with oc.DataFile("reaction_time", ["trial", "foreperiod_ms", "rt_ms", "anticipation"]) as data:
        trial, quit = 0, not start
        while trial < trials.value and not quit:
            trial += 1
            oc.Input.flushEvents()
            blank()
            win.flipAfter(max(1, round(oc.random(500.0, 1500.0) / T)))
            blank_onset = win.lastFlipTime()
            blank()
            win.rect(square, oc.Color.white)
            win.flip()
            onset = win.lastFlipTime()
            result = {"rt": None, "anticipation": False}
            quit = responses(onset, result)
            for _ in range(round(2000.0 / T)):
                if result["rt"] is not None or quit:
                    break
                blank()
                win.rect(square, oc.Color.white)
                win.flip()
                quit = responses(onset, result)
            if quit:
                break
            data.set("trial", trial).set("foreperiod_ms", (onset - blank_onset).toMilliseconds())
            if result["rt"] is not None:
                data.set("rt_ms", result["rt"])
            data.set("anticipation", result["anticipation"]).commit()
            blank()
            win.flip(max(1, round(700.0 / T)))
            quit = responses(None, {"rt": None, "anticipation": False})
        print("%d trial%s written to %s" % (data.rows(), "" if data.rows() == 1 else "s", data.path()))
