/*
 * Keeps the latest sleep latenesses in a ring and, at each record, sets the window to a
 * high-ranking one plus the margin, clamped to the bounds; reset returns it to the maximum.
 */
#include "platform/spin_window.h"

#include <algorithm>

namespace Oculomata {

SpinWindow::SpinWindow(int64_t minimum, int64_t maximum, int64_t margin)
    : minimum_(std::max<int64_t>(0, minimum)),
      maximum_(std::max(minimum_, maximum)),
      margin_(std::max<int64_t>(0, margin)),
      samples_(),
      window_(maximum_) {}

void SpinWindow::reset() {
  count_ = next_ = 0;
  window_ = maximum_;
}

void SpinWindow::record(int64_t lateness) {
  samples_[next_] = std::max<int64_t>(0, lateness);
  next_ = (next_ + 1) % kSamples;
  if (count_ < kSamples) ++count_;
  // The sample at the same rank among fewer samples: with few of them, the largest.
  int64_t sorted[kSamples];
  std::copy(samples_, samples_ + count_, sorted);
  // kRank is 253, so 256 samples use sorted[253], the third largest, and 100 use 253 * 100 / 256 =
  // 98; below 64 samples the largest is used.
  const int rank = std::min(count_ - 1, static_cast<int>(static_cast<int64_t>(kRank) * count_ / kSamples));
  const int k = count_ < kSamples / 4 ? count_ - 1 : rank;
  std::nth_element(sorted, sorted + k, sorted + count_);
  window_ = std::clamp(sorted[k] + margin_, minimum_, maximum_);
}

}  // namespace Oculomata
