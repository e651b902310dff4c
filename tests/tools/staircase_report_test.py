#!/usr/bin/env python3
"""tools/staircase-report on small data files: reversals, the estimate, and bad input."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "tools/staircase-report"
# tests/tools/staircase_run: runs Staircase itself and writes the run (see its source).
STAIRCASE_RUN = sys.argv.pop(1) if len(sys.argv) > 1 else None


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

    def test_reversals_as_staircase_counts_them(self):
        # Runs of Staircase until finished, so the last trial is its tenth reversal, which no
        # later row shows. UP DOWN INITIAL START MINIMUM MAXIMUM SEED STEP...: 1-up/1-down;
        # 1-up/3-down with shrinking steps; 2-up/1-down without the first 1-up/1-down steps;
        # clamped at both bounds; starting at the maximum, its first steps up held there.
        cases = ["1 1 1 0 -100 100 1 0.5", "1 3 1 2 -100 100 2 0.4 0.2 0.1", "2 1 0 -1 -100 100 3 0.3",
                 "1 2 1 0.5 -0.5 0.5 4 0.25", "1 2 1 -2 -10 -2 1 0.5 0.25"]
        if STAIRCASE_RUN is None:
            self.skipTest("no staircase_run given")
        for i, case in enumerate(cases):
            data = os.path.join(self.dir.name, "run%d.csv" % i)
            ran = subprocess.run([STAIRCASE_RUN, data] + case.split(), capture_output=True, text=True, check=True)
            count, threshold = ran.stdout.split()
            r = run(data, os.path.join(self.dir.name, "run.png"), "--staircase")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stderr, "", case)
            self.assertIn("\n%s reversals\n" % count, r.stdout, case)
            self.assertIn("estimate: %.3f (mean of the last 6 reversals)" % float(threshold), r.stdout, case)

    def test_a_row_cut_off_is_left_out_with_a_warning(self):
        # A kill while the row was written: the file ends in the middle of trial 4.
        text = "trial,intensity,correct\r\n1,10,1\r\n2,9,1\r\n3,8,0\r\n4,9."
        r = run(self.write("cut", text), os.path.join(self.dir.name, "cut.png"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("3 trials, 2 correct", r.stdout)
        self.assertIn("cut.csv:5: the last row has no line end", r.stderr)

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
