// Measures the input listener on a private Xvfb:
//   1. latency from an XTest key press (sent with XSync) to the PUSHED latch being visible
//      to Input::get, median and 99th percentile over 1000 presses; and the time stamped
//      on each key event minus the moment of its injection, both on the framework's clock;
//   2. the listener thread's CPU time over 10 idle seconds and over 10 s of 100 presses/s
//      (per-thread scheduler clock from /proc/self/task/<tid>/schedstat);
//   3. the cost of one Input::get.
// Run: build-x/bench/input/input_bench [seconds]   (default 10 s per CPU phase)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "input/input.h"
#include "platform/input_properties.h"
#include "support/virtual_x.h"

using namespace Oculomata;
using SteadyClock = std::chrono::steady_clock;

namespace {

// CPU nanoseconds of the thread named name in this process, or -1.
long long threadCpuNs(const std::string& name) {
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  long long result = -1;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::string base = std::string("/proc/self/task/") + e->d_name;
    std::ifstream comm(base + "/comm");
    std::string n;
    std::getline(comm, n);
    if (n != name) continue;
    std::ifstream sched(base + "/schedstat");
    sched >> result;
  }
  closedir(dir);
  return result;
}

double ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const double phaseSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  XInitThreads();
  OculomataTest::VirtualX server;
  if (!server.ok()) {
    std::fprintf(stderr, "no Xvfb: %s\n", server.error().c_str());
    return 1;
  }
  Input::initialize();
  Input::startListener();
  if (!APIInputProperties::isListening()) {
    std::fprintf(stderr, "listener did not start\n");
    return 1;
  }
  ::Display* d = XOpenDisplay(nullptr);
  const unsigned key = XKeysymToKeycode(d, XK_space);

  // 1. Latency.
  std::vector<double> lat;
  for (int i = 0; i < 1000; ++i) {
    auto t0 = SteadyClock::now();
    XTestFakeKeyEvent(d, key, True, 0);
    XSync(d, False);
    while (!Input::get(Keyboard::SPACE, Keyboard::PUSHED)) {
      if (SteadyClock::now() - t0 > std::chrono::seconds(2)) {
        std::fprintf(stderr, "press %d not seen\n", i);
        return 1;
      }
    }
    lat.push_back(ms(SteadyClock::now() - t0));
    XTestFakeKeyEvent(d, key, False, 0);
    XSync(d, False);
    while (!Input::get(Keyboard::SPACE, Keyboard::RELEASED)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::sort(lat.begin(), lat.end());
  std::printf("latency XTest press (with XSync) -> PUSHED visible, 1000 presses: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
              lat[lat.size() / 2], lat[lat.size() * 99 / 100], lat.back());

  // 1b. Timed events: the time the listener stamped on each key event minus the moment the
  // press was injected, both on the framework's clock (the injection read just before the
  // XTest call, which is then flushed with XSync).
  {
    Input::flushEvents();
    std::vector<double> stamped;
    for (int i = 0; i < 1000; ++i) {
      const Oculomata::Clock injected;
      XTestFakeKeyEvent(d, key, True, 0);
      XSync(d, False);
      InputEvent e;
      bool seen = false;
      auto t0 = SteadyClock::now();
      while (!seen) {
        while (Input::nextEvent(e))
          if (e.kind == InputEvent::KEY_DOWN && e.code == Keyboard::SPACE) seen = true;
        if (!seen && SteadyClock::now() - t0 > std::chrono::seconds(2)) {
          std::fprintf(stderr, "event of press %d not seen\n", i);
          return 1;
        }
        // The listener stamps the event, so the reader may sleep: it leaves the core to the
        // X server and the listener.
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      stamped.push_back((e.time - injected).toMilliseconds());
      XTestFakeKeyEvent(d, key, False, 0);
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Input::flushEvents();
    std::sort(stamped.begin(), stamped.end());
    std::printf("event time - injection time (XTest + XSync, our clock), 1000 presses: p50 %.3f ms, p99 %.3f ms, max %.3f ms, dropped %lu\n",
                stamped[stamped.size() / 2], stamped[stamped.size() * 99 / 100], stamped.back(), Input::droppedEvents());
  }

  // 1c. The same measured as the Psychtoolbox probe measures KbQueue: a press injected by
  // starting `xdotool key space` in the background, timed from the start of the command.
  {
    Input::flushEvents();
    std::vector<double> stamped;
    const std::string command = "DISPLAY=" + server.display() + " xdotool key space &";
    for (int i = 0; i < 20; ++i) {
      const Oculomata::Clock launched;
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "xdotool could not be started\n");
        break;
      }
      InputEvent e;
      bool seen = false;
      auto t0 = SteadyClock::now();
      while (!seen && SteadyClock::now() - t0 < std::chrono::seconds(2)) {
        while (Input::nextEvent(e))
          if (e.kind == InputEvent::KEY_DOWN && e.code == Keyboard::SPACE) seen = true;
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      if (seen) stamped.push_back((e.time - launched).toMilliseconds());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Input::flushEvents();
    std::sort(stamped.begin(), stamped.end());
    if (!stamped.empty())
      std::printf("event time - start of `xdotool key space &` (the peer probe's method), %zu presses: p50 %.3f ms, max %.3f ms\n",
                  stamped.size(), stamped[stamped.size() / 2], stamped.back());
  }

  // 2. Listener CPU, idle and under 100 presses/s.
  const auto phase = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(phaseSeconds));
  long long c0 = threadCpuNs("oculomata-input");
  std::this_thread::sleep_for(phase);
  long long c1 = threadCpuNs("oculomata-input");
  std::printf("listener CPU idle over %.0f s: %.3f ms (%.4f %% of a core)\n", phaseSeconds, (c1 - c0) / 1e6,
              100.0 * (c1 - c0) / (phaseSeconds * 1e9));
  auto start = SteadyClock::now(), next = start;
  int presses = 0;
  while (SteadyClock::now() - start < phase) {
    XTestFakeKeyEvent(d, key, True, 0);
    XTestFakeKeyEvent(d, key, False, 0);
    XFlush(d);
    ++presses;
    next += std::chrono::milliseconds(10);
    std::this_thread::sleep_until(next);
  }
  XSync(d, False);
  long long c2 = threadCpuNs("oculomata-input");
  std::printf("listener CPU over %.0f s of %d presses (%.0f/s): %.3f ms (%.3f %% of a core)\n", phaseSeconds, presses,
              presses / phaseSeconds, (c2 - c1) / 1e6, 100.0 * (c2 - c1) / (phaseSeconds * 1e9));

  // 3. Query cost.
  Input::refresh();
  struct Q { const char* what; Keyboard::KeyState state; } qs[] = {
      {"Input::get(SPACE, PRESSED), key up", Keyboard::PRESSED},
      {"Input::get(SPACE, PUSHED), no latch", Keyboard::PUSHED},
  };
  for (const Q& q : qs) {
    const int n = 20000000;
    int hits = 0;
    auto t0 = SteadyClock::now();
    for (int i = 0; i < n; ++i) hits += Input::get(Keyboard::SPACE, q.state);
    double ns = std::chrono::duration<double, std::nano>(SteadyClock::now() - t0).count() / n;
    std::printf("%s: %.2f ns per query (hits %d)\n", q.what, ns, hits);
  }
  {
    // A latch found and cleared: set by the listener, so count each answered query.
    int n = 0;
    double total = 0;
    for (int i = 0; i < 200; ++i) {
      XTestFakeKeyEvent(d, key, True, 0);
      XTestFakeKeyEvent(d, key, False, 0);
      XSync(d, False);
      while (!Input::get(Keyboard::SPACE, Keyboard::RELEASED)) {
      }
      auto t0 = SteadyClock::now();
      bool hit = Input::get(Keyboard::SPACE, Keyboard::PUSHED);
      total += std::chrono::duration<double, std::nano>(SteadyClock::now() - t0).count();
      n += hit;
    }
    std::printf("Input::get(SPACE, PUSHED) reporting and clearing a latch: %.1f ns (clock read included, %d hits)\n",
                total / 200, n);
  }
  XCloseDisplay(d);
  Input::stopListener();
  return 0;
}
