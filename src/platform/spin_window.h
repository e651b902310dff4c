#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The spin window of a sleeping wait for a deadline: the wait sleeps until the window
// before the deadline and spins the rest. The window follows how late sleeps have woken
// lately (a high percentile of the last samples plus a margin, within bounds), so an idle
// machine spins a fraction of a millisecond and a busy one spins longer. No OS calls;
// times are in nanoseconds. One object per pacer, on the pacer's thread.
#include <cstdint>

namespace Oculomata {

class SpinWindow {
public:
  // Bounds and margin of the window; until samples arrive the window is the maximum.
  explicit SpinWindow(int64_t minimum = 50000, int64_t maximum = 2000000, int64_t margin = 50000);
  // The window to spin before the next deadline.
  int64_t window() const { return window_; }
  // Records how long after the asked moment a sleep woke (negative counts as 0).
  void record(int64_t lateness);
  // Forgets the samples; the window is the maximum again.
  void reset();

  // Samples kept, and which of them (sorted, from the smallest) sets the window.
  static const int kSamples = 256;
  static const int kRank = kSamples * 99 / 100;

private:
  int64_t minimum_, maximum_, margin_;
  int64_t samples_[kSamples];
  int count_ = 0;  // samples recorded, up to kSamples
  int next_ = 0;   // ring position of the next sample
  int64_t window_;
};

}  // namespace Oculomata
