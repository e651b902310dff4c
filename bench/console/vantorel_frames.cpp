// Runs the real ambiguous-motion demonstration through a DEMO procedure, with the console
// drawn over every frame, for a fixed number of frames, and reports the frame timing, the
// CPU time per frame and the memory. The console's once-per-flip key question is the
// probe: it is answered by the real keyboard, and timed on the way. After the last
// counted frame the escape key is pressed through XTest, as a viewer would.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/amb_demo.h"
#include "app/initialize.h"
#include "app/procedure.h"
#include "canvas/display.h"
#include "console/console.h"
#include "core/exception.h"
#include "input/input.h"
#include "platform/canvas_properties.h"

using namespace Oculomata;

namespace {

using Steady = std::chrono::steady_clock;

long frames = 3600;
long sampleEvery = 0;
long seen = 0;
Steady::time_point last;
std::vector<double> intervals;  // ms between consecutive flips
double cpuStart = 0, cpuEnd = 0;
int failedStart = 0, failedEnd = 0;
double sleptSum = 0, spunSum = 0;  // ms the virtual retrace slept and spun over counted frames
struct Sample {
  long frame;
  long rssKiB;
};
std::vector<Sample> samples;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

long rssKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int canvasFailedFrames() {
  Canvas* c = Oculomata::Display::the_canvas;
  return c ? c->getTotalFailedFrames() : 0;
}

void pressEscape() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  const KeyCode code = XKeysymToKeycode(d, XK_Escape);
  XTestFakeKeyEvent(d, code, True, 0);
  XTestFakeKeyEvent(d, code, False, 20);
  XSync(d, False);
  XCloseDisplay(d);
}

void onFrame() {
  ++seen;
  const Steady::time_point now = Steady::now();
  if (seen == 1) {
    cpuStart = cpuSeconds();
    failedStart = canvasFailedFrames();
  } else if (seen <= frames) {
    intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    Canvas* c = Oculomata::Display::the_canvas;
    if (c && c->platform()) {
      sleptSum += c->platform()->lastWaitAsleep();
      spunSum += c->platform()->lastWaitSpinning();
    }
  }
  last = now;
  if (sampleEvery > 0 && (seen % sampleEvery == 0 || seen == 1000)) samples.push_back({seen, rssKiB()});
  if (seen == frames) {
    cpuEnd = cpuSeconds();
    failedEnd = canvasFailedFrames();
    pressEscape();
  }
}

// Asked by the console once per key per flip; the right arrow is asked first.
bool probe(Keyboard::KeyCode code, Keyboard::KeyState state) {
  if (code == Keyboard::RIGHT && state == Keyboard::PUSHED) onFrame();
  return Input::get(code, state);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) frames = std::atol(argv[1]);
  if (argc > 2) sampleEvery = std::atol(argv[2]);
  if (frames < 2) frames = 2;
  intervals.reserve(static_cast<size_t>(frames));
  try {
    Oculomata::initialize();
    VariableMonitor_Console::setKeySource(probe);
    Procedure p;
    p.setDesign(Procedure::DEMO);
    p.setProcedure(AmbDemo);
    p.run();
  } catch (const Exception& e) {
    std::printf("%s\n", Exception(e).to_s().c_str());
    return 1;
  }
  if (seen < frames) {
    std::printf("ended after %ld of %ld frames\n", seen, frames);
    return 1;
  }
  double sum = 0, sq = 0, worst = 0;
  long late = 0;
  for (double v : intervals) {
    sum += v;
    worst = std::max(worst, v);
    if (v > 1.5 * 1000.0 / 60.0) late++;
  }
  const double mean = sum / intervals.size();
  for (double v : intervals) sq += (v - mean) * (v - mean);
  const double sd = std::sqrt(sq / intervals.size());
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("frames                 %ld (AmbDemo, console drawn, 1024x768 at 60 Hz)\n", frames);
  std::printf("missed frames (canvas) %d\n", failedEnd - failedStart);
  std::printf("intervals > 1.5 period %ld\n", late);
  std::printf("interval mean / SD     %.3f ms / %.3f ms (worst %.3f ms)\n", mean, sd, worst);
  std::printf("CPU per frame          %.3f ms (all threads)\n", (cpuEnd - cpuStart) * 1000.0 / (frames - 1));
  std::printf("retrace wait per frame  slept %.3f ms, spun %.3f ms\n", sleptSum / (frames - 1),
              spunSum / (frames - 1));
  std::printf("peak memory (max RSS)  %ld KiB\n", u.ru_maxrss);
  if (!samples.empty()) {
    std::printf("RSS by frame:\n");
    for (const Sample& s : samples) std::printf("  %8ld  %ld KiB\n", s.frame, s.rssKiB);
  }
  return 0;
}
