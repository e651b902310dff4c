// Swap pacing by the display's retrace, or by a virtual retrace clock where it has none.
#include "swap_pacing.h"

#include <mmsystem.h>

#include <vector>

#include "gl_extensions.h"
#include "platform/virtual_retrace.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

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
}  // namespace

void SwapPacer::start(HDC dc, double rate) {
  stop();
  dc_ = dc;
  frequency_ = counterFrequency();
  if (rate <= 0 || frequency_ <= 0) rate = 60.0;
  period_ = frequency_ / rate;
  virtual_ = true;
  // Swap control is trusted only once timed swaps show that it paces them. Each swap
  // clears the back buffer first, so a driver cannot skip it.
  if (GLExtensions::setSwapInterval(1)) {
    std::vector<uint64_t> stamps;
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(dc_);
    glFinish();
    stamps.push_back(static_cast<uint64_t>(counterNow()));
    for (int i = 0; i < kCheckedSwaps; ++i) {
      glClear(GL_COLOR_BUFFER_BIT);
      SwapBuffers(dc_);
      glFinish();
      stamps.push_back(static_cast<uint64_t>(counterNow()));
    }
    virtual_ = !swapsWaitForRetrace(stamps, period_);
  }
  if (virtual_) prepareSleep();
  origin_ = counterNow();
}

// A high-resolution waitable timer where the system has them (Windows 10 1803 on); elsewhere
// a plain one, with the system timer period raised to 1 ms so that it ends on time.
void SwapPacer::prepareSleep() {
  spin_.reset();
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                  TIMER_ALL_ACCESS);
  if (timer_) {
    mode_ = HIGH_RESOLUTION_TIMER;
    return;
  }
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  if (timeBeginPeriod(1) == TIMERR_NOERROR) mode_ = RAISED_TIMER_PERIOD;
}

void SwapPacer::stop() {
  if (timer_) CloseHandle(timer_);
  timer_ = nullptr;
  if (mode_ == RAISED_TIMER_PERIOD) timeEndPeriod(1);
  mode_ = NOT_SLEEPING;
}

// Sleeps until the counter reaches about wake.
void SwapPacer::sleepUntil(int64_t wake) {
  const double ms = static_cast<double>(wake - counterNow()) * 1000.0 / frequency_;
  if (ms <= 0) return;
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>(ms * 10000.0);  // relative, in 100 ns units
  if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer_, INFINITE);
  } else {
    Sleep(static_cast<DWORD>(ms));
  }
}

// Sleeps until the spin window before target, then spins to it; the sleep keeps the core
// free, the spin keeps the return within microseconds of the tick.
void SwapPacer::waitUntil(int64_t target) {
  const int64_t start = counterNow();
  const int64_t window = static_cast<int64_t>(static_cast<double>(spin_.window()) * frequency_ / 1e9);
  int64_t now = start;
  if (now + window < target) {
    const int64_t wake = target - window;
    sleepUntil(wake);
    now = counterNow();
    spin_.record(static_cast<int64_t>(static_cast<double>(now - wake) * 1e9 / frequency_));
  }
  const int64_t sleptTicks = now - start;
  while ((now = counterNow()) < target) YieldProcessor();
  slept_ = static_cast<uint64_t>(static_cast<double>(sleptTicks) * 1e9 / frequency_);
  spun_ = static_cast<uint64_t>(static_cast<double>(now - start - sleptTicks) * 1e9 / frequency_);
}

void SwapPacer::swap() {
  SwapBuffers(dc_);
  slept_ = spun_ = 0;
  if (!virtual_ || period_ <= 0) {
    lastTick_ = counterNow();
    return;
  }
  glFinish();
  lastTick_ = static_cast<int64_t>(
      nextVirtualTick(static_cast<uint64_t>(origin_), static_cast<uint64_t>(counterNow()), period_));
  waitUntil(lastTick_);
}

}  // namespace Oculomata
