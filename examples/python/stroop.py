"""The Stroop task: a colour word (RED, GREEN, BLUE) in an ink that matches it or not;
answer the ink with R, G or B as fast as you can.

The Python form of examples/stroop.cpp, as PsychoPy's coder Stroop demo runs it: the
conditions come from stroop.csv (word, ink, congruent, key), an Experiment writes one row
per trial to the user area's data/ folder (the loop's condition columns and indices, then
response, correct and rt_ms, from the word's onset on screen to the key's own time stamp).
Space starts; Escape ends the session at once (the rows written stay; the record says
"escape"). --blocks and --repeats set the blocks and how often each condition comes.
"""
import os

import oculomata as oc

here = os.path.dirname(os.path.abspath(__file__))
blocks = oc.Option("blocks", 1, "blocks of trials", minimum=1, maximum=20)
repeats = oc.Option("repeats", 1, "how often each condition comes in a block", minimum=1, maximum=20)
csv = [p for p in (os.path.join(here, "stroop.csv"), os.path.join(here, "..", "stroop.csv")) if os.path.exists(p)]
conditions = oc.Option("conditions", (csv or ["stroop.csv"])[0], "the conditions file")
oc.initialize()

INKS = {"red": oc.Color(1, 0, 0), "green": oc.Color(0, 1, 0), "blue": oc.Color(0, 0, 1)}
ANSWERS = ["r", "g", "b", "escape"]

with oc.Canvas(oc.Canvas.FULLSCREEN) as win, oc.Experiment("stroop", ["response", "correct", "rt_ms"]) as exp:
    font, big = oc.Font("DejaVu Sans", 28), oc.Font("DejaVu Sans", 96)
    x, y = win.getHcenter(), win.getVcenter()

    def show(text, color=oc.Color.white, face=font, frames=1):
        win.clear(oc.Color.black)
        win.text(face, text, x, y, color, align=oc.TextLayout.CENTER, anchor=oc.TextLayout.MIDDLE)
        win.flip(frames)

    show("Name the INK colour of each word, as fast as you can:\nR for red, G for green, B for blue."
         "\n\nPress Space to begin.")
    if oc.Input.waitKeys(["space", "escape"]).name == "escape":
        exp.abort()
    blockLoop = exp.loop("blocks", None, blocks.value, oc.TrialSequence.SEQUENTIAL, 0)
    trials = exp.loop("trials", oc.Conditions.load(conditions.value), repeats.value)
    for block in blockLoop:
        for trial in trials:
            show("+", frames=win.framesFor(500))
            if oc.Input.getKeys(["escape"]):  # pressed since the last answer (waitKeys drops earlier ones)
                exp.abort()
            show(trial["word"], INKS[trial["ink"]], big)
            onset = win.lastFlipTime()
            key = oc.Input.waitKeys(ANSWERS, timeoutMs=2500, since=onset)
            if key.name == "escape":
                exp.abort()
            trial.set("response", "none" if key.timedOut else key.name).set("correct", key.name == trial["key"])
            if not key.timedOut:
                trial.set("rt_ms", key.rtMs)
            show("", frames=win.framesFor(300))
        if not block.isLast():
            show("Block %d of %d done. Take a break.\n\nPress Space to go on." % (block.index() + 1, block.count()))
            oc.Input.waitKeys(["space"])
    exp.data().close()
    print("%d trials written to %s" % (exp.data().rows(), exp.data().path()))
