#include "swap_pacing.h"

#include <GL/glxext.h>
#include <sys/prctl.h>
#include <time.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/virtual_retrace.h"
#include "x_error_trap.h"

namespace Oculomata {

namespace {
// The framework's clock, whose ticks are CLOCK_MONOTONIC nanoseconds here (clock.cpp), so
// that clock_nanosleep's deadlines are in the same ticks.
uint64_t monotonicNow() { return Clock().ticks; }

// Sleeps until the spin window before deadline, then spins to it: the sleep keeps the
// core free, the spin keeps the return within microseconds of the tick. The window
// learns from how late each sleep woke. Reports how long it slept and spun.
void waitUntil(uint64_t deadline, SpinWindow& spinWindow, uint64_t& slept, uint64_t& spun) {
  const uint64_t window = static_cast<uint64_t>(spinWindow.window());
  const uint64_t start = monotonicNow();
  uint64_t now = start;
  if (now + window < deadline) {
    const uint64_t wake = deadline - window;
    timespec ts{static_cast<time_t>(wake / 1000000000ull), static_cast<long>(wake % 1000000000ull)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
    now = monotonicNow();
    spinWindow.record(static_cast<int64_t>(now - wake));
  }
  slept = now - start;
  while ((now = monotonicNow()) < deadline) {
  }
  spun = now - start - slept;
}

// Asks for a swap interval of one through the first swap-control extension the display
// really offers. Never calls an entry point the extension string does not list: on
// servers without it the stubs crash or raise asynchronous errors.
bool requestSwapInterval(::Display* display, int screen, GLXDrawable window) {
  const char* extensions = glXQueryExtensionsString(display, screen);
  if (!extensions) return false;
  XErrorTrap trap(display);
  bool ok = false;
  if (hasExtension(extensions, "GLX_EXT_swap_control")) {
    auto f = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    if (f) {
      f(display, window, 1);
      ok = !trap.failed();
    }
  } else if (hasExtension(extensions, "GLX_MESA_swap_control")) {
    auto f = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    ok = f && f(1) == 0 && !trap.failed();
  } else if (hasExtension(extensions, "GLX_SGI_swap_control")) {
    auto f = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
    ok = f && f(1) == 0 && !trap.failed();
  }
  return ok;
}

// Times a few swaps after one that settles the queue, for swapsWaitForRetrace. Each swap
// clears the back buffer first, so a driver cannot skip it; the canvas clears both buffers
// when it opens anyway.
std::vector<uint64_t> timeSwaps(::Display* display, GLXDrawable window) {
  std::vector<uint64_t> stamps;
  glClear(GL_COLOR_BUFFER_BIT);
  glXSwapBuffers(display, window);
  glFinish();
  stamps.push_back(monotonicNow());
  for (int i = 0; i < kCheckedSwaps; ++i) {
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(display, window);
    glFinish();
    stamps.push_back(monotonicNow());
  }
  return stamps;
}
}  // namespace

bool hasExtension(const char* list, const char* name) {
  const size_t n = std::strlen(name);
  if (!list || n == 0) return false;
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    const bool startsWord = p == list || p[-1] == ' ';
    const bool endsWord = p[n] == ' ' || p[n] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

void SwapPacer::start(::Display* display, int screen, GLXDrawable window, double rate) {
  display_ = display;
  window_ = window;
  period_ = 1e9 / (rate > 0 ? rate : 60.0);
  // Swap control is trusted only once timed swaps show that it paces them.
  virtual_ = !requestSwapInterval(display, screen, window) || !swapsWaitForRetrace(timeSwaps(display, window), period_);
  origin_ = monotonicNow();
  spinWindow_.reset();
  // The kernel may defer a sleeper's wake-up by the thread's timer slack (50 us by
  // default); the virtual retrace asks for the finest, so its sleeps end on time.
  if (virtual_) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void SwapPacer::swap() {
  glXSwapBuffers(display_, window_);
  slept_ = spun_ = 0;
  if (!virtual_) {
    lastTick_ = monotonicNow();
    return;
  }
  lastTick_ = nextVirtualTick(origin_, monotonicNow(), period_);
  waitUntil(lastTick_, spinWindow_, slept_, spun_);
}

}  // namespace Oculomata
