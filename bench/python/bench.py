"""The Python side of bench/python: the same three workloads as bench_cpp.cpp.
    bench.py frame N | dots N | questplus N | import
Prints "<mode> cpu_ms_per_item <x> missed <m> rss_kib <r>"."""
import os
import resource
import sys
import time

t0 = time.perf_counter()
import numpy as np  # noqa: E402

import oculomata as oc  # noqa: E402

import_ms = (time.perf_counter() - t0) * 1e3


def cpu_ms():
    u = resource.getrusage(resource.RUSAGE_SELF)
    return (u.ru_utime + u.ru_stime) * 1e3


def rss_kib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def frame_of(c, bar_width, gap, eccentricity):
    c.clear(oc.Color.black)
    c.rect(oc.Rectangle(6, 6).centering(c.getHcenter(), c.getVcenter()), oc.Color.white)
    bar = oc.Rectangle()
    red, green = oc.Color.red, oc.Color.green
    for row in (-1, 1):
        for i in range(12):
            bar.set(bar_width, 40).centering(c.getHcenter() + (i - 5.5) * (bar_width + gap),
                                             c.getVcenter() + row * eccentricity)
            c.rect(bar, red if i % 2 else green)


def main(mode, n):
    oc.initialize(["bench.py"])
    if mode == "import":
        print("import ms %.1f rss_kib %d" % (import_ms, rss_kib()))
        return
    if mode == "questplus":
        contrasts = [-40.0 + i for i in range(41)]
        thresholds = [-40.0 + 2 * i for i in range(21)]
        q = oc.QuestPlus.weibull(contrasts, thresholds, [2, 3.5, 5], [0.5], [0.0, 0.02, 0.04])
        # A deterministic observer, the same on both sides: correct above -20 dB, and every
        # seventh answer wrong.
        start = cpu_ms()
        for t in range(n):
            s = q.next()
            above = q.stimulus(s)[0] >= -20
            q.update(s, int((not above) if t % 7 == 6 else above))
        print("questplus cpu_ms_per_item %.4f missed 0 rss_kib %d" % ((cpu_ms() - start) / n, rss_kib()))
        return
    variables = [oc.Variable(20.0, "Bar Width", oc.Range(2, 60), 10, 1),
                 oc.Variable(20.0, "Path-length Ratio", oc.Range(2, 60), 10, 1),
                 oc.Variable(120.0, "Eccentricity", oc.Range(0, 300), 10, 1),
                 oc.Variable(4.0, "SOA", oc.Range(1, 30), 1, 1),
                 oc.Variable(1.0, "Motion Direction", oc.Range(-1, 1), 2, 2),
                 oc.Variable(1.0, "Green luminance", oc.Range(0, 1), 0.1, 0.05)]
    oc.Console.switchdrawing(mode == "frame")
    with oc.Canvas(1024, 768, 32, 60.0) as c:
        rng = np.random.default_rng(1)
        xy = np.column_stack([rng.uniform(0, 1023, 10000), rng.uniform(0, 767, 10000)])
        for _ in range(30):
            c.flip(1)
        failed = c.getTotalFailedFrames()
        bw, gap, ecc = variables[0], variables[1], variables[2]
        start = cpu_ms()
        for _ in range(n):
            if mode == "frame":
                frame_of(c, bw.value, gap.value, ecc.value)
            else:
                c.clear(oc.Color.black)
                c.dots(xy, 3.0, oc.Color.white)
            c.flip(1)
        print("%s cpu_ms_per_item %.4f missed %d rss_kib %d" % (
            mode, (cpu_ms() - start) / n, c.getTotalFailedFrames() - failed, rss_kib()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "frame", int(sys.argv[2]) if len(sys.argv) > 2 else 600)
