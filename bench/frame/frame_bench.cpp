// 600 frames of a load like the ambiguous-motion demo (black frame, 5x5 fixation, 100
// bars of 6x40, a few lines of text) flipped one refresh each. Reports the flip interval
// from its own clock readings, missed frames, CPU per frame outside the retrace wait,
// the time the virtual retrace slept and spun, peak memory, and the process CPU per
// frame against the floor's (the same frame from a bare GL + GLX program, run on the same
// server just before and just after).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "support/private_server.h"
#include "core/rectangle.h"
#include "platform/canvas_properties.h"

using namespace Oculomata;

namespace {
// Every clock is read in milliseconds, so wall-clock and CPU readings can be combined with the
// canvas's wait times without conversion.
double now(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;  // ms
}

// Runs the floor program for frames frames on DISPLAY; its CPU per frame in ms, or -1.
double runFloor(int frames) {
#ifdef OCULOMATA_FRAME_FLOOR
  const std::string command = std::string("'") + OCULOMATA_FRAME_FLOOR + "' bench " + std::to_string(frames);
  FILE* out = popen(command.c_str(), "r");
  if (!out) return -1;
  char line[256];
  double cpu = -1;
  while (std::fgets(line, sizeof line, out)) {
    // This text has to match the floor program's output line word for word. If no line contains
    // it, cpu stays -1 and main reports the floor as not run.
    const char* p = std::strstr(line, "CPU per frame ");
    if (p) cpu = std::atof(p + std::strlen("CPU per frame "));
  }
  pclose(out);
  return cpu;
#else
  (void)frames;
  return -1;
#endif
}

// Takes v by value because it sorts its own copy, leaving the caller's frame order intact. The
// rank is rounded to the nearest index: for 600 values, q 0.99 gives 0.99 * 599 + 0.5 = 593.51, so
// v[593]. v must not be empty, since size() - 1 is unsigned.
double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}
}  // namespace

int main(int argc, char** argv) {
  const BenchSupport::BenchDisplay display(argc, argv);
  if (!display.ok()) return 1;
  const int frames = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", 600, 2), warmup = 30;
  const double floorBefore = runFloor(frames);
  std::vector<double> intervals, cpu, processCpu, slept, spun;
  double loopCpu = 0;
  int missed = 0, countedFailures = 0;
  bool virtualRetrace = false;
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    virtualRetrace = canvas.platform()->usesVirtualRetrace();
    const double period = canvas.getFrameDuration();
    Rectangle fixation(5, 5), bar(6, 40);
    fixation.centering(canvas.getCenter());
    double last = 0;
    // Negative frames are the warm-up: they draw and flip in full but record nothing except last,
    // so frame 0 already has a previous flip to measure from.
    for (int f = -warmup; f < frames; ++f) {
      // Holds the starting reading until the loop ends, when it is replaced by the cost per frame.
      if (f == 0) loopCpu = BenchSupport::processCpuMs();
      const double cpu0 = now(CLOCK_THREAD_CPUTIME_ID), proc0 = now(CLOCK_PROCESS_CPUTIME_ID);
      canvas.clear(Color::black, Canvas::BACK);
      canvas.rect(fixation, Color::white);
      for (int i = 0; i < 100; ++i) {
        const int step = (f + i * 7) % 50;
        // Odd bars move down from 284 and even bars up from 484. At f = 10, bar 3 has step 31 and
        // is centred on x = 112 + 24 + 3 = 139, y = 315. During warm-up step can be negative,
        // which only shifts uncounted bars.
        bar.centering(112 + i * 8 + step % 4, i % 2 ? 284 + step : 484 - step);
        canvas.rect(bar, i % 2 ? Color::red : Color::green);
      }
      canvas.msg("Bar Width", 10, 20, Color::white);
      canvas.var(6, 100, 40, Color::white, false);
      canvas.msg("SOA", 10, 70, Color::white);
      canvas.var(f, 100, 90, Color::white, false);
      canvas.flip(1);
      const double t = now(CLOCK_MONOTONIC);
      const double cpu1 = now(CLOCK_THREAD_CPUTIME_ID), proc1 = now(CLOCK_PROCESS_CPUTIME_ID);
      if (f >= 0) {
        // Spinning burns CPU while it waits, so it is taken out of both CPU figures below.
        // Sleeping uses next to none and is only recorded.
        const double spin = canvas.platform()->lastWaitSpinning();
        intervals.push_back((t - last) * 1000.0);  // us
        cpu.push_back(cpu1 - cpu0 - spin);
        processCpu.push_back(proc1 - proc0 - spin);
        slept.push_back(canvas.platform()->lastWaitAsleep());
        spun.push_back(spin);
        // Rounds the interval to whole periods and takes off the one expected: at 60 Hz, 40 ms is
        // 2.4 periods, rounds to 2 and counts one missed frame.
        missed += static_cast<int>(std::floor((t - last) / period + 0.5)) - 1;
        countedFailures += canvas.lastFailedFrames();
      }
      last = t;
    }
    loopCpu = (BenchSupport::processCpuMs() - loopCpu) / frames;
  } catch (const Exception& e) {
    std::printf("%s\n", e.to_s().c_str());
    return 1;
  }
  // The canvas went out of scope with the try block, so this run, like the first, does not overlap
  // with its drawing.
  const double floorAfter = runFloor(frames);

  double sum = 0, sq = 0;
  for (double v : intervals) sum += v;
  const double mean = sum / intervals.size();
  for (double v : intervals) sq += (v - mean) * (v - mean);
  // Divides by n - 1, the sample deviation, so at least two intervals are needed.
  const double sd = std::sqrt(sq / (intervals.size() - 1));
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("swaps paced by: %s\n", virtualRetrace ? "virtual retrace clock" : "display retrace (swap interval 1)");
  std::printf("frames: %d at 60 Hz\n", frames);
  std::printf("flip interval: mean %.1f us, sd %.1f us, min %.1f us, max %.1f us\n", mean, sd,
              *std::min_element(intervals.begin(), intervals.end()),
              *std::max_element(intervals.begin(), intervals.end()));
  std::printf("missed frames: %d by own clock, %d counted by the canvas\n", missed, countedFailures);
  std::printf("main-thread CPU per frame outside the wait: median %.3f ms, p99 %.3f ms\n", percentile(cpu, 0.5),
              percentile(cpu, 0.99));
  std::printf("process CPU per frame outside the wait (renderer threads included): median %.3f ms, p99 %.3f ms\n",
              percentile(processCpu, 0.5), percentile(processCpu, 0.99));
  double sleptSum = 0, spunSum = 0;
  for (double v : slept) sleptSum += v;
  for (double v : spun) spunSum += v;
  std::printf("retrace wait per frame: slept mean %.3f ms, spun mean %.3f ms (p99 %.3f ms)\n",
              sleptSum / slept.size(), spunSum / spun.size(), percentile(spun, 0.99));
  // Linux gives ru_maxrss in KiB. RUSAGE_SELF leaves out the floor runs, which are child
  // processes.
  std::printf("peak RSS: %.1f MB\n", ru.ru_maxrss / 1024.0);
  std::printf("loop CPU per frame (process, wait included): %.3f ms\n", loopCpu);
  if (floorBefore > 0 && floorAfter > 0) {
    const double floorCpu = (floorBefore + floorAfter) / 2;
    std::printf("floor CPU per frame (bare GL + GLX, before %.3f / after %.3f): %.3f ms\n", floorBefore, floorAfter,
                floorCpu);
    // Uses loopCpu, not the spin-corrected figures, because the floor's own number also covers its
    // whole loop, pacing included.
    std::printf("framework / floor: %.2f\n", loopCpu / floorCpu);
  } else {
    std::printf("floor: not run (frame_floor missing or failed)\n");
  }
  return 0;
}
