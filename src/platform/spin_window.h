#pragma once
// How long before a virtual retrace tick a pacer stops sleeping and spins. The window follows
// how late the sleeps have woken: a high percentile of the recent lateness plus a margin,
// kept within bounds, so an idle machine spins little and a busy one still meets its ticks.
// OS-free; one object per pacer, used on the pacer's thread only. No allocation.
#include <cstdint>

namespace Oculomata {

class SpinWindow {
public:
  // Bounds and margin in nanoseconds. The window starts at maximum until enough wake-ups
  // have been recorded.
  explicit SpinWindow(int64_t minimum = 100000, int64_t maximum = 2000000, int64_t margin = 100000);

  // The spin window in nanoseconds: sleep until this long before the tick, then spin.
  int64_t window() const { return window_; }
  // Records one wake-up: nanoseconds after the intended wake time the sleep returned
  // (an early wake-up, a negative value, counts as 0).
  void record(int64_t lateness);
  // Forgets every recorded wake-up; the window is the maximum again.
  void reset();

  // Samples kept, and how many are needed before the window follows them.
  static constexpr int kSamples = 64;
  static constexpr int kWarmUp = 8;

private:
  void recompute();

  int64_t minimum_, maximum_, margin_;
  int64_t window_;
  int64_t samples_[kSamples];
  int count_ = 0;  // samples recorded so far, at most kSamples
  int next_ = 0;   // the slot the next sample overwrites
};

}  // namespace Oculomata
