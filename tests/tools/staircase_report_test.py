#!/usr/bin/env python3
"""tools/staircase-report on small data files: reversals, the estimate, and bad input."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "tools/staircase-report"


def run(*args):
    return subprocess.run([TOOL] + list(args), capture_output=True, text=True, timeout=120)


class StaircaseReport(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text, record=None):
        path = os.path.join(self.dir.name, name + ".csv")
        with open(path, "w", newline="") as f:
            f.write(text)
        if record is not None:
            with open(os.path.join(self.dir.name, name + ".json"), "w") as f:
                json.dump(record, f)
        return path

    def test_staircase_reversals_and_their_mean(self):
        # 1-up/1-down by hand: down, down, up (reversal at trial 3), up, down (reversal at 5).
        rows = [(10, 1), (9, 1), (8, 0), (9, 0), (10, 1), (9, 1)]
        text = "trial,intensity,correct\r\n" + "".join("%d,%g,%d\r\n" % (i + 1, x, c) for i, (x, c) in enumerate(rows))
        data = self.write("stair", text, {"meta": {"procedure": "staircase"}, "participant": "p1", "session": 1})
        out = os.path.join(self.dir.name, "stair.png")
        r = run(data, out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("6 trials, 4 correct", r.stdout)
        self.assertIn("2 reversals", r.stdout)
        self.assertIn("estimate: 9.000 (mean of the last 2 reversals)", r.stdout)
        self.assertGreater(os.path.getsize(out), 1000)

    def test_the_records_estimate_wins(self):
        text = "trial,log_contrast,correct\r\n1,-1,1\r\n2,-1.5,0\r\n3,-1.2,1\r\n"
        data = self.write("quest", text, {"meta": {"threshold_mean": "-1.25", "threshold_sd": "0.1"}})
        r = run(data, os.path.join(self.dir.name, "q.png"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("estimate: -1.250 ± 0.100 (record)", r.stdout)
        self.assertNotIn("reversals", r.stdout)

    def test_bad_files_are_refused_clearly(self):
        cases = [("trial,foo,correct\r\n1,2,1\r\n", "no intensity column"),
                 ("trial,intensity\r\n1,2\r\n", "no column 'correct'"),
                 ("trial,intensity,correct\r\n1,x,1\r\n", "is not a number"),
                 ("trial,intensity,correct\r\n1,2,maybe\r\n", "not 1 or 0"),
                 ("trial,intensity,correct\r\n", "has no trials")]
        for i, (text, message) in enumerate(cases):
            r = run(self.write("bad%d" % i, text), os.path.join(self.dir.name, "bad.png"))
            self.assertEqual(r.returncode, 1, text)
            self.assertIn(message, r.stderr, text)


if __name__ == "__main__":
    unittest.main()
