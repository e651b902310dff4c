// Swap pacing by the display's retrace, or by a virtual retrace clock where it has none.
#include "swap_pacing.h"

#include <cmath>

#include "gl_extensions.h"

namespace Oculomata {

namespace {
int64_t counterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double counterFrequency() {
  LARGE_INTEGER f;
  return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<double>(f.QuadPart) : 0;
}

// Waits until the counter reaches target, sleeping while more than two milliseconds remain.
void waitUntil(int64_t target, double frequency) {
  for (;;) {
    const int64_t left = target - counterNow();
    if (left <= 0) return;
    const double ms = static_cast<double>(left) * 1000.0 / frequency;
    if (ms > 2.0) {
      Sleep(static_cast<DWORD>(ms - 1.5));
    } else {
      SwitchToThread();
    }
  }
}
}  // namespace

void SwapPacer::start(HDC dc, double rate) {
  dc_ = dc;
  const double frequency = counterFrequency();
  if (rate <= 0 || frequency <= 0) rate = 60.0;
  period_ = frequency / rate;
  virtual_ = true;
  if (GLExtensions::setSwapInterval(1)) {
    // After one swap to settle, four swaps take at least three retraces on a display that
    // waits for them; a display that does not is much faster.
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(dc_);
    glFinish();
    const int64_t before = counterNow();
    for (int i = 0; i < 4; ++i) {
      glClear(GL_COLOR_BUFFER_BIT);
      SwapBuffers(dc_);
    }
    glFinish();
    virtual_ = static_cast<double>(counterNow() - before) < 2.5 * period_;
  }
  origin_ = counterNow();
}

void SwapPacer::swap() {
  SwapBuffers(dc_);
  if (!virtual_ || period_ <= 0) {
    lastTick_ = counterNow();
    return;
  }
  glFinish();
  const double elapsed = static_cast<double>(counterNow() - origin_);
  const double ticks = std::floor(elapsed / period_) + 1.0;
  const double frequency = counterFrequency();
  lastTick_ = origin_ + static_cast<int64_t>(ticks * period_);
  waitUntil(lastTick_, frequency);
}

}  // namespace Oculomata
