#pragma once
// Pacing of buffer swaps. A swap interval of one retrace is asked for; a few timed swaps
// then show whether the display really waits for its retrace (platform/virtual_retrace, the
// same check as on Linux). Where it does not (no swap control, or a virtual display), swaps
// are paced by a virtual retrace clock (platform/virtual_retrace): ticks at the
// mode's rate from the moment pacing started, and a swap returns at the first tick after it
// finished. The wait sleeps on a high-resolution waitable timer (or, where the system has
// none, with the system timer period raised to 1 ms while pacing runs) until the spin window
// before the tick, then spins. Main thread only.
#include <windows.h>

#include <cstdint>

#include "platform/spin_window.h"

namespace Oculomata {

class SwapPacer {
public:
  // How the virtual retrace sleeps.
  enum SleepMode {
    NOT_SLEEPING,           // not pacing, or the display paces the swaps
    HIGH_RESOLUTION_TIMER,  // a high-resolution waitable timer
    RAISED_TIMER_PERIOD,    // the system timer period raised to 1 ms until stop()
  };

  SwapPacer() = default;
  ~SwapPacer() { stop(); }
  SwapPacer(const SwapPacer&) = delete;
  SwapPacer& operator=(const SwapPacer&) = delete;

  // Chooses how to pace swaps of dc at rate Hz; the context must be current on dc.
  void start(HDC dc, double rate);
  // Gives back the timer and the raised timer period; swaps are no longer paced.
  void stop();
  // Swaps and waits as the pacing demands.
  void swap();
  // True when the virtual retrace clock paces the swaps.
  bool virtualRetrace() const { return virtual_; }
  // When the last swapped frame reached the screen, in counter ticks: the virtual retrace
  // tick it was paced to, or where the display paces, the time the swap returned.
  int64_t lastTick() const { return lastTick_; }
  // How the virtual retrace sleeps now.
  SleepMode sleepMode() const { return mode_; }
  // Nanoseconds the last swap slept and spun waiting for its tick.
  uint64_t lastSleep() const { return slept_; }
  uint64_t lastSpin() const { return spun_; }

private:
  void prepareSleep();
  void sleepUntil(int64_t wake);
  void waitUntil(int64_t target);

  HDC dc_ = nullptr;
  bool virtual_ = true;
  int64_t origin_ = 0;     // counter ticks: the tick numbered 0
  double period_ = 0;      // counter ticks between retraces
  double frequency_ = 0;   // counter ticks per second
  SleepMode mode_ = NOT_SLEEPING;
  HANDLE timer_ = nullptr;
  SpinWindow spin_;
  uint64_t slept_ = 0, spun_ = 0;
  int64_t lastTick_ = 0;
};

}  // namespace Oculomata
