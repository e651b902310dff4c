// The adaptive spin window of the virtual retrace pacers.
#include "platform/spin_window.h"

#include <algorithm>

namespace Oculomata {

SpinWindow::SpinWindow(int64_t minimum, int64_t maximum, int64_t margin)
    : minimum_(std::max<int64_t>(0, minimum)),
      maximum_(std::max(minimum_, maximum)),
      margin_(std::max<int64_t>(0, margin)),
      window_(maximum_),
      samples_{} {}

void SpinWindow::record(int64_t lateness) {
  samples_[next_] = std::max<int64_t>(0, lateness);
  next_ = (next_ + 1) % kSamples;
  if (count_ < kSamples) ++count_;
  recompute();
}

void SpinWindow::reset() {
  count_ = 0;
  next_ = 0;
  window_ = maximum_;
}

void SpinWindow::recompute() {
  if (count_ < kWarmUp) {
    window_ = maximum_;
    return;
  }
  // About the 95th percentile of the kept samples: the value with count / 20 samples above it.
  int64_t sorted[kSamples];
  std::copy(samples_, samples_ + count_, sorted);
  const int rank = count_ - 1 - count_ / 20;
  std::nth_element(sorted, sorted + rank, sorted + count_);
  window_ = std::clamp(sorted[rank] + margin_, minimum_, maximum_);
}

}  // namespace Oculomata
