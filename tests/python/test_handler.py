"""The experiment handler from Python: its rows are the C++ handler's for the same loops and
seeds; a break writes the trial's row, an error writes none; abort and endSession end the
program quietly with status 0, the record saying how."""
import glob
import json
import os
import subprocess

import pytest

from conftest import python_child

STROOP_CSV = os.environ.get("OCULOMATA_STROOP_CSV",
                            os.path.join(os.path.dirname(__file__), "..", "..", "examples", "stroop.csv"))


def scenario(oc):
    """tests/python/experiment_rows.cpp, line for line."""
    conditions = oc.Conditions.load(STROOP_CSV)
    exp = oc.Experiment("rows", ["response", "correct", "rt_ms", "rating"])
    practice = exp.loop("practice", conditions, 1, oc.TrialSequence.RANDOM, 11)
    blocks = exp.loop("blocks", None, 3, oc.TrialSequence.SEQUENTIAL, 0)
    trials = exp.loop("trials", conditions, 2, oc.TrialSequence.FULL_RANDOM, 7)
    for trial in practice:
        trial.set("response", trial.text("key"))
        if trial.index() == 2:
            break
    for block in blocks:
        for trial in trials:
            trial.set("response", "none" if trial.condition() % 4 == 0 else trial["ink"][0])
            trial.set("correct", trial.index() % 3 != 0).set("rt_ms", 400.25 + trial.index())
            if block.index() == 1 and trial.index() == 4:
                break
        block.set("rating", block.index() + 1)
    exp.data().close()
    return exp.data().path()


def test_rows_equal_the_cpp_handlers(oc, tmp_path):
    run = subprocess.run([os.environ["OCULOMATA_EXPERIMENT_ROWS"]], capture_output=True, text=True,
                         env=dict(os.environ, HOME=str(tmp_path)))
    assert run.returncode == 0, run.stderr
    cpp = open(run.stdout.strip()).read().splitlines()
    py = open(scenario(oc)).read().splitlines()
    assert py == cpp
    # 3 practice rows, then 18 + 5 + 18 trials and a rating row after each block.
    assert len(cpp) == 1 + 3 + 18 + 1 + 5 + 1 + 18 + 1
    assert cpp[0].startswith("loops,response,correct,rt_ms,rating,word,ink,congruent,key,practice.thisRepN")


def test_trial_reads_its_condition(oc):
    exp = oc.Experiment("reads", ["x"])
    loop = exp.loop("trials", oc.Conditions.parse("word,size\nRED,1.5\n"), 2, oc.TrialSequence.SEQUENTIAL, 3)
    seen = [(t["word"], t.number("size"), t.repetition(), t.index(), t.count(), t.isLast(), t.loopName())
            for t in loop]
    assert seen == [("RED", 1.5, 0, 0, 2, False, "trials"), ("RED", 1.5, 1, 1, 2, True, "trials")]
    assert (len(loop), loop.passes(), loop.seed()) == (2, 1, 3)
    with pytest.raises(oc.Error):
        next(iter(loop))["missing"]
    with pytest.raises(oc.Error):
        exp.loop("late", oc.Conditions.parse("new\n1\n"))  # a column after the first row


def rows_and_record(home):
    data = glob.glob(str(home / "Documents" / "Oculomata" / "data" / "run_*.csv"))
    assert len(data) == 1
    rows = open(data[0]).read().splitlines()
    return rows, json.load(open(data[0][:-4] + ".json"))



@pytest.mark.parametrize("with_block, action, status, ending, rows", [
    (True, "exp.abort()", 0, "escape", 2),
    (False, "exp.abort()", 0, "escape", 2),
    (True, "oc.endSession('completed')", 0, "completed", 2),
    (False, "exp.abort('signal')", 0, "signal", 2),
    (True, "1 / 0", 1, "error", 2),
    (False, "1 / 0", 1, "error", 2),
])
def test_ending_inside_a_trial(tmp_path, with_block, action, status, ending, rows):
    # The third trial ends the session; a program's own `except Exception` lets a SessionEnd pass.
    body = ("    for trial in exp.loop('trials', oc.Conditions.parse('n\\n1\\n2\\n3\\n'), 1, "
            "oc.TrialSequence.SEQUENTIAL, 1):\n"
            "        trial.set('x', trial['n'])\n"
            "        if trial.index() == 2:\n"
            "            try:\n"
            "                " + action + "\n"
            "            except Exception as e:\n"
            "                if not isinstance(e, ZeroDivisionError): print('caught')\n"
            "                raise\n")
    code = "import oculomata as oc\noc.initialize(['run'])\n"
    if with_block:
        code += "with oc.Experiment('run', ['x']) as exp:\n" + body
    else:
        code += "exp = oc.Experiment('run', ['x'])\nif True:\n" + body
    child = python_child(code, env={"HOME": str(tmp_path)})
    out, err = child.communicate(timeout=60)
    assert child.returncode == status, err
    assert "caught" not in out
    assert (err == "") == (status == 0)
    lines, record = rows_and_record(tmp_path)
    assert len(lines) == 1 + rows and lines[1].startswith("trials,1,") and lines[2].startswith("trials,2,")
    assert record["ending"] == ending


def test_break_writes_the_row_even_at_the_programs_end(tmp_path):
    child = python_child(
        "import oculomata as oc\noc.initialize(['run'])\n"
        "exp = oc.Experiment('run', ['x'])\n"
        "for trial in exp.loop('trials', None, 5):\n"
        "    trial.set('x', trial.index())\n"
        "    if trial.index() == 1:\n"
        "        break\n", env={"HOME": str(tmp_path)})
    _, err = child.communicate(timeout=60)
    assert child.returncode == 0, err
    lines, _ = rows_and_record(tmp_path)
    assert [line.split(",")[1] for line in lines[1:]] == ["0", "1"]
