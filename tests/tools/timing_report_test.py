#!/usr/bin/env python3
"""tools/timing-report on small frame logs: the summary's figures, the picture, bad input.

    timing_report_test.py TOOL
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = None
HEADER = "frame,periods,onset_ms,interval_ms,failed\n"


def run(*args):
    return subprocess.run([TOOL] + list(args), capture_output=True, text=True, timeout=120)


def figure(out, name):
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0] == name:
            return float(parts[-2] if parts[-1] == "ms" else parts[-1])
    raise AssertionError("no %s in:\n%s" % (name, out))


class TimingReportTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)

    def test_summary_figures_and_picture(self):
        # Frame 5 is missing: the interval of frame 6 runs from a flip the log lacks and is
        # left out. Frame 1's interval (from the opening) is left out too. Frame 4 is a
        # miss of one period; frame 3 asked for two periods.
        log = self.write("log.csv", HEADER + "\n".join([
            "1,1,300.000,300.000,17",
            "2,1,316.667,16.667,0",
            "3,2,333.333,16.666,0",
            "4,1,366.667,33.334,1",
            "6,1,400.000,33.333,0",
            "7,1,416.667,16.667,0",
        ]) + "\n")
        png = self.path("out.png")
        r = run(log, png)
        self.assertEqual(r.returncode, 0, r.stderr)
        out = r.stdout
        self.assertEqual(figure(out, "frames:"), 6)
        self.assertEqual(figure(out, "missed"), 18)
        self.assertIn("gaps in frames:  1", out)
        intervals = [16.667, 16.666, 33.334, 16.667]
        mean = sum(intervals) / 4
        sd = (sum((v - mean) ** 2 for v in intervals) / 3) ** 0.5
        self.assertAlmostEqual(figure(out, "mean"), mean, places=3)
        self.assertAlmostEqual(figure(out, "SD"), sd, places=3)
        self.assertAlmostEqual(figure(out, "min"), 16.666, places=3)
        self.assertAlmostEqual(figure(out, "max"), 33.334, places=3)
        # Linear between ranks: p1 lies just above the smallest, p99 just below the largest.
        self.assertAlmostEqual(figure(out, "p1"), 16.666 + 0.03 * 0.001, places=3)
        self.assertAlmostEqual(figure(out, "p99"), 16.667 + 0.97 * (33.334 - 16.667), places=3)
        # The nominal period: one-period flips that missed nothing.
        self.assertAlmostEqual(figure(out, "nominal"), 16.667, places=3)
        with open(png, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", head[16:24])
        self.assertEqual((width, height), (900, 700))

    def test_period_can_be_given(self):
        log = self.write("log.csv", HEADER + "1,1,10.000,10.000,0\n2,1,20.000,10.000,0\n")
        r = run(log, self.path("out.png"), "--period", "8.333")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertAlmostEqual(figure(r.stdout, "nominal"), 8.333, places=3)

    def test_a_row_cut_off_is_left_out_with_a_warning(self):
        # A kill while the log was written: it ends in the middle of frame 3.
        log = self.write("cut.csv", HEADER + "1,1,10.000,10.000,0\n2,1,20.000,10.000,0\n3,1,30.0")
        r = run(log, self.path("out.png"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(figure(r.stdout, "frames:"), 2)
        self.assertIn("cut.csv:4: the last row has no line end", r.stderr)

    def test_bad_logs_are_refused_with_a_reason(self):
        cases = {
            "header.csv": "frame,onset\n1,2\n",
            "short.csv": HEADER + "1,1,10.000\n",
            "text.csv": HEADER + "1,one,10.000,10.000,0\n",
            "empty.csv": HEADER,
        }
        for name, text in cases.items():
            png = self.path(name + ".png")
            r = run(self.write(name, text), png)
            self.assertEqual(r.returncode, 1, name)
            self.assertTrue(r.stderr.startswith("timing-report: "), name + ": " + r.stderr)
            self.assertFalse(os.path.exists(png), name)
        r = run(self.path("missing.csv"), self.path("m.png"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("missing.csv", r.stderr)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
