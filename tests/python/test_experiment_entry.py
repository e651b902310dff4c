"""The experiment classes, data files that keep their rows through SIGKILL, and the entry:
initialize() on the command line, python -m oculomata --version, and Ctrl-C ending as the
framework's signal ending."""
import json
import os
import signal
import subprocess
import sys

import pytest

from conftest import python_child


def test_conditions_and_trial_sequence(oc):
    c = oc.Conditions.parse("contrast,side\n0.1,left\n0.2,right\n")
    assert (len(c), c.names(), c.number(1, "contrast"), c.text(0, "side")) == (2, ["contrast", "side"], 0.2, "left")
    s = oc.TrialSequence(len(c), 3, oc.TrialSequence.RANDOM, 7)
    order = [s.condition(i) for i in range(len(s))]
    assert sorted(order) == [0, 0, 0, 1, 1, 1]
    assert order == [oc.TrialSequence(2, 3, oc.TrialSequence.RANDOM, 7)[i] for i in range(6)]


def test_staircase_keywords_take_the_defaults(oc):
    s = oc.Staircase(start=10, steps=[2, 1], reversals=2)
    for correct in [True, True, True, False, True, True, True]:
        s.respond(correct)
    assert s.trials() == 7 and len(s.reversalIntensities()) == 2 and s.finished()


def test_quest_and_quest_plus_from_python(oc):
    q = oc.Quest(guess=-1.0, guessSd=2.0)
    for _ in range(5):
        q.update(q.quantile(), True)
    assert q.trials() == 5 and q.sd() > 0
    import math
    contrasts, thresholds = [-30.0 + i for i in range(31)], [-25.0 + 2 * i for i in range(11)]
    built = oc.QuestPlus.weibull(contrasts, thresholds, [3.5], [0.5], [0.02])

    def weibull(outcome, x, p):
        t, b, g, l = p
        pc = g + (1 - l - g) * (1 - math.exp(-10 ** (b * (x[0] - t) / 20)))
        return pc if outcome == 1 else 1 - pc

    own = oc.QuestPlus([[x] for x in contrasts], [[t, 3.5, 0.5, 0.02] for t in thresholds], 2, weibull)
    for qp in (built, own):
        qp.update(qp.next(), 1)
    assert built.next() == own.next()
    assert built.posterior() == pytest.approx(own.posterior())


def test_data_file_rows_survive_sigkill(tmp_path):
    child = python_child(
        "import oculomata, sys, time\n"
        "oculomata.initialize(['rt'])\n"
        "d = oculomata.DataFile('rt', ['trial', 'rt_ms', 'ok'])\n"
        "for i in range(3):\n"
        "    d.set('trial', i + 1).set('rt_ms', 250.5 + i).set('ok', i != 1).commit()\n"
        "print(d.path(), flush=True)\n"
        "time.sleep(60)\n", env={"HOME": str(tmp_path)})
    path = child.stdout.readline().strip()
    child.send_signal(signal.SIGKILL)
    child.wait()
    lines = open(path).read().splitlines()
    assert lines == ["trial,rt_ms,ok", "1,250.5,1", "2,251.5,0", "3,252.5,1"]
    assert path.startswith(str(tmp_path / "Documents" / "Oculomata" / "data"))


def test_data_file_with_statement_records_the_ending(oc, tmp_path):
    with pytest.raises(ZeroDivisionError):
        with oc.DataFile("errored", ["x"]) as d:
            1 / 0
    assert json.load(open(d.metadataPath()))["ending"] == "error"
    with oc.DataFile("fine", ["x"]) as d:
        d.set("x", "a,b").commit()
    assert not d.isOpen() and json.load(open(d.metadataPath()))["ending"] == "completed"


@pytest.mark.parametrize("args, env, status, stream, text", [
    (["--help"], {}, 0, "out", "Usage: exp.py [--participant ID]"),
    (["--version"], {}, 0, "out", "(Oculomata)"),
    (["--bogus"], {}, 2, "err", "unknown argument"),
    (["--session", "0"], {}, 1, "err", "is not valid"),
    (["--participant", "p7", "--session", "3"], {}, 0, "out", "p7 3"),
    ([], {"OCULOMATA_PARTICIPANT": "envp", "OCULOMATA_SESSION": "5"}, 0, "out", "envp 5"),
])
def test_initialize_reads_the_command_line(tmp_path, args, env, status, stream, text):
    code = ("import oculomata, sys\n"
            "oculomata.initialize(['exp.py'] + sys.argv[1:])\n"
            "print(oculomata.participant(), oculomata.session())\n")
    run = subprocess.run([sys.executable, "-c", code] + args, capture_output=True, text=True,
                         env=dict(os.environ, HOME=str(tmp_path), **env))
    assert run.returncode == status
    assert text in (run.stdout if stream == "out" else run.stderr)


def test_module_version():
    run = subprocess.run([sys.executable, "-m", "oculomata", "--version"], capture_output=True, text=True)
    assert run.returncode == 0 and run.stdout.startswith("oculomata (Oculomata) ")


def test_ctrl_c_gives_the_framework_signal_ending(tmp_path):
    child = python_child(
        "import oculomata\n"
        "oculomata.initialize(['exp'])\n"
        "d = oculomata.DataFile('sig', ['x'])\n"
        "print(d.metadataPath(), flush=True)\n"
        "with oculomata.Canvas(1024, 768) as c:\n"
        "    print('open', flush=True)\n"
        "    while True:\n"
        "        c.clear(oculomata.Color.black)\n"
        "        c.flip(1)\n", env={"HOME": str(tmp_path)})
    record = child.stdout.readline().strip()
    assert child.stdout.readline().strip() == "open"
    child.send_signal(signal.SIGINT)
    _, err = child.communicate(timeout=30)
    assert child.returncode == -signal.SIGINT
    assert "Traceback" not in err and "KeyboardInterrupt" not in err
    assert json.load(open(record))["ending"] == "signal"


def adaptive_loop(procedure, answer):
    """The adaptive procedures' shared loop, as a Python experiment writes it."""
    tested = []
    while not procedure.finished():
        x = procedure.next()
        procedure.update(x, answer(x))
        tested.append(x)
    return tested


def quest_plus(oc):
    q = oc.QuestPlus.weibull([-30.0 + 2 * i for i in range(16)], [-25.0 + 2 * i for i in range(11)], [3.5], [0.5],
                             [0.02])
    q.setMaxTrials(12)
    return q


@pytest.mark.parametrize("make, answer, trials", [
    (lambda oc: oc.Staircase(start=10, steps=[2, 1], reversals=4), lambda x: x > 4, None),
    (lambda oc: oc.Quest(guess=0.0, guessSd=2.0, maxTrials=15), lambda x: x > -0.5, 15),
    (quest_plus, lambda i: 1 if i > 6 else 0, 12),
])
def test_adaptive_loop_drives_each_procedure(oc, make, answer, trials):
    p = make(oc)
    tested = adaptive_loop(p, answer)
    assert p.finished() and p.trials() == len(tested) > 0
    if trials is not None:
        assert len(tested) == trials
    assert len(set(tested)) > 1  # the answers moved the procedure


def test_adaptive_loop_refusals(oc):
    s = oc.Staircase(start=10)
    with pytest.raises(oc.Error):
        s.update(s.next() + 1, True)  # not the intensity next() gave
    assert s.trials() == 0
    with pytest.raises(oc.Error):
        quest_plus(oc).setMaxTrials(-1)
    assert not oc.Quest(guess=0.0, guessSd=1.0).finished()  # no maximum: never


@pytest.mark.parametrize("ending", ["ENDING_COMPLETED", "ENDING_ESCAPE", "ENDING_ERROR", "ENDING_SIGNAL"])
def test_data_file_closes_with_an_ending(oc, ending):
    e = getattr(oc.DataFile, ending)
    d = oc.DataFile("ended", ["x"])
    d.close(e)
    assert not d.isOpen()
    assert json.load(open(d.metadataPath()))["ending"] == oc.DataFile.endingText(e) == ending[7:].lower()
