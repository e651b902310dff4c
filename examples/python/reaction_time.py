"""Simple reaction time: after a random foreperiod a white square appears; press space as
soon as you see it.

The Python form of examples/reaction_time.cpp. The reaction time is taken from the time
stamped on the key press and measured from the square's onset on screen (lastFlipTime):
Input.waitKeys waits for it from that onset, for two seconds at most, while the square
stays on screen. A press in the foreperiod is an anticipation. One row per trial goes to
a data file in the user area: trial, foreperiod_ms, rt_ms (empty without a press in the
window), anticipation. Space starts; the arrow keys set the number of trials on the
console first. Escape ends early.
"""
import oculomata as oc

oc.initialize()
trials = oc.Variable(20, "Trials", oc.Range(1, 500), 10, 1)
oc.Console.switchdrawing(True)
SPACE, ESCAPE = oc.Keyboard.SPACE, oc.Keyboard.ESCAPE

with oc.Canvas(oc.Canvas.FULLSCREEN) as win:
    fixation = oc.Rectangle(4, 4).centering(win.getHcenter(), win.getVcenter())
    square = oc.Rectangle(100, 100).centering(win.getHcenter(), win.getVcenter())

    def blank():
        win.clear(oc.Color.black)
        win.rect(fixation, oc.Color(0.5, 0.5, 0.5))

    oc.Input.flushEvents()
    pressed = []
    while not pressed:
        blank()
        x, y = win.getHcenter() - 230, win.getVcenter() - 60
        win.msg("Press SPACE as soon as the white square appears.", x, y, oc.Color.white)
        win.msg("SPACE: start      ESCAPE: quit", x, y + 24, oc.Color.gray)
        win.flip()
        pressed = oc.Input.getKeys([SPACE, ESCAPE])
    oc.Console.switchdrawing(False)

    with oc.DataFile("reaction_time", ["trial", "foreperiod_ms", "rt_ms", "anticipation"]) as data:
        trial, quit = 0, pressed[0].key == ESCAPE
        while trial < trials.value and not quit:
            trial += 1
            oc.Input.flushEvents()
            blank()
            win.flipAfter(win.framesFor(oc.random(500.0, 1500.0)))
            blank_onset = win.lastFlipTime()
            blank()
            win.rect(square, oc.Color.white)
            win.flip()
            onset = win.lastFlipTime()
            # The presses queued in the foreperiod, and any that came since the onset.
            early = oc.Input.getKeys([SPACE, ESCAPE])
            after = [k for k in early if k.key == ESCAPE or k.time >= onset]
            response = after[0] if after else oc.Input.waitKeys([SPACE, ESCAPE], timeoutMs=2000, since=onset)
            if response.key == ESCAPE:
                break
            data.set("trial", trial).set("foreperiod_ms", (onset - blank_onset).toMilliseconds())
            if not response.timedOut:
                data.set("rt_ms", (response.time - onset).toMilliseconds())
            data.set("anticipation", any(k.time < onset for k in early)).commit()
            blank()
            win.flip(win.framesFor(700))
            quit = any(k.key == ESCAPE for k in oc.Input.getKeys([ESCAPE]))
        print("%d trial%s written to %s" % (data.rows(), "" if data.rows() == 1 else "s", data.path()))
