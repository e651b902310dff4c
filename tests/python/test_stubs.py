"""The committed type stubs are the ones make_stubs.py writes from the bindings as built."""
import ast
import os
import subprocess
import sys

PYTHON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python")


def test_stubs_are_current(tmp_path):
    out = tmp_path / "_oculomata.pyi"
    subprocess.run([sys.executable, os.path.join(PYTHON, "make_stubs.py"), str(out)], check=True)
    written = out.read_text()
    ast.parse(written)
    assert written == open(os.path.join(PYTHON, "oculomata", "_oculomata.pyi")).read(), \
        "python/oculomata/_oculomata.pyi is stale: run PYTHONPATH=<build>/python python3 python/make_stubs.py"
