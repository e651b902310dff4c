"""The program's own options and participant fields declared from Python: read by
initialize() from the command line, listed by --help, a bad value ending with status 2,
and written into the data files' records."""
import ast
import json
import subprocess
import sys

import pytest

SCRIPT = """
import sys, oculomata as oc
blocks = oc.Option("blocks", 2, "main blocks of trials", minimum=1, maximum=10)
rate = oc.Option("rate", 0.5, "the rate")
fast = oc.Option("fast", False, "skip the practice")
hand = oc.Option("hand", "left", "the answering hand", choices=["left", "right"])
note = oc.Option("note", "", "a note")
age = oc.ParticipantField("age", "age in years", minimum=18, maximum=99)
group = oc.ParticipantField("group", "the group", choices=["a", "b"])
oc.initialize(["exp.py"] + sys.argv[1:])
print(blocks.value, rate.value, fast.value, hand.value, repr(note.value), blocks.given(), age.value, group.value,
      oc.missingParticipantFields())
"""


def run(code, args, home):
    return subprocess.run([sys.executable, "-c", code] + args, capture_output=True, text=True,
                          env=dict(__import__("os").environ, HOME=str(home)))


@pytest.mark.parametrize("args, status, out, err", [
    ([], 0, "2 0.5 False left '' False None None ['age', 'group']", ""),
    (["--blocks", "3", "--rate=0.25", "--fast", "--hand", "right", "--note", "x y", "--age", "30"], 0,
     "3 0.25 True right 'x y' True 30 None ['group']", ""),
    (["--fast", "no", "--group=b"], 0, "2 0.5 False left '' False None b ['age']", ""),
    (["--blocks", "11"], 2, "", "--blocks"),
    (["--blocks", "2.5"], 2, "", "--blocks"),
    (["--hand", "middle"], 2, "", "--hand"),
    (["--age", "17"], 2, "", "--age"),
    (["--rate", "nan"], 2, "", "--rate"),
    (["--colour", "red"], 2, "", "unknown argument"),
    (["--blocks"], 2, "", "needs a value"),
])
def test_command_line(tmp_path, args, status, out, err):
    r = run(SCRIPT, args, tmp_path)
    assert r.returncode == status, r.stderr
    assert r.stdout.strip() == out
    assert err in r.stderr and (err == "") == (r.stderr == "")


def test_help_lists_the_declared_options_and_fields(tmp_path):
    r = run(SCRIPT, ["--help"], tmp_path)
    assert r.returncode == 0
    assert r.stdout.startswith("Usage: exp.py [--participant ID] [--session N] [--help] [--version] [OPTIONS]")
    for text in ["--blocks", "main blocks of trials", "--fast", "--hand", "left", "right", "--age",
                 "age in years", "--group"]:
        assert text in r.stdout


@pytest.mark.parametrize("declaration, status, err", [
    ('oc.Option("Bad name", 1, "h")', 1, "is not valid"),
    ('oc.Option("twice", 1, "h"); oc.Option("twice", 2, "h")', 1, "declared twice"),
    ('oc.Option("far", 20, "h", minimum=1, maximum=10)', 1, "far"),
    ('oc.Option("x", 1, "h", choices=["a"])', 1, "TypeError"),
    ('oc.Option("x", [1], "h")', 1, "TypeError"),
    ('oc.ParticipantField("x", "h", minimum=1)', 1, "TypeError"),
])
def test_faulty_declarations(tmp_path, declaration, status, err):
    r = run("import oculomata as oc\n" + declaration + "\noc.initialize(['exp.py'])\n", [], tmp_path)
    assert r.returncode == status and err in r.stderr


def test_fields_set_later_and_the_record(tmp_path):
    r = run(SCRIPT + """
print(repr((oc.setParticipantField("group", "c"), oc.setParticipantField("nope", "1")[0],
            oc.setParticipantField("group", "b"), group.value, oc.missingParticipantFields())))
try:
    oc.Option("late", 1, "declared after the reading")
except oc.Error as e:
    print(e.title)
d = oc.DataFile("opts", ["x"])
d.close()
print(d.metadataPath())
""", ["--blocks=4", "--age", "40"], tmp_path)
    assert r.returncode == 0, r.stderr
    lines = r.stdout.splitlines()
    bad, missing, good, value, left = ast.literal_eval(lines[1])
    assert bad[0] is False and "group" in bad[1] and missing is False
    assert good == (True, "") and value == "b" and left == []
    assert lines[2] == "OPTION ERROR"
    record = json.load(open(lines[3]))
    assert record["meta"]["options"]["blocks"] == 4 and record["meta"]["options"]["hand"] == "left"
    assert record["participant_fields"] == {"age": 40, "group": "b"}
