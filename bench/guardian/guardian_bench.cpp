// Measures, on a private Xvfb, what a canvas that switches the mode pays for its guardian:
//   1. starting a guardian and waiting until it is ready (exec of this program, its dynamic
//      loading, the guardian's own X connection), then standing it down;
//   2. the floor: spawning /bin/true and waiting for it, plus opening and closing an X
//      connection in this process.
// Each figure is the median (and 90th percentile) of n runs; the ratio of the two medians is
// the figure to compare between machines.
// Run: build-x/bench/guardian/guardian_bench [n]   (default 50)
#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "mode_guardian.h"
#include "randr_mode.h"
#include "support/virtual_x.h"

extern char** environ;

using namespace Oculomata;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double median, p90;
};

Figures measure(int n, const std::function<void()>& once) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    const auto start = Clock::now();
    once();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  OculomataTest::VirtualX server;
  if (!server.ok()) {
    std::fprintf(stderr, "no Xvfb: %s\n", server.error().c_str());
    return 1;
  }
  ::Display* d = XOpenDisplay(nullptr);
  ScreenMode mode;
  if (!d || !currentScreenMode(d, DefaultScreen(d), mode)) {
    std::fprintf(stderr, "no RandR on the virtual server\n");
    return 1;
  }

  bool allReady = true;
  const Figures guardian = measure(n, [&] {
    allReady = ModeGuardian::engage(d, DefaultScreen(d), mode) && allReady;
    ModeGuardian::disengage();
  });
  const Figures floor = measure(n, [] {
    pid_t pid;
    char* args[] = {const_cast<char*>("/bin/true"), nullptr};
    if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, args, environ) == 0) waitpid(pid, nullptr, 0);
    ::Display* other = XOpenDisplay(nullptr);
    if (other) XCloseDisplay(other);
  });
  XCloseDisplay(d);

  std::printf("guardian start to ready, then stand down: median %.2f ms, p90 %.2f ms (%d runs%s)\n",
              guardian.median, guardian.p90, n, allReady ? "" : ", SOME NOT READY");
  std::printf("floor (spawn /bin/true + X connection): median %.2f ms, p90 %.2f ms\n", floor.median, floor.p90);
  std::printf("ratio of medians: %.1f\n", guardian.median / floor.median);
  return allReady ? 0 : 1;
}
