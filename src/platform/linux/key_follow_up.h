#pragma once
// One more key step shortly after each key event. The listener steps the key rows on events,
// so without it the row "before the latest" would keep the state from before the press for as
// long as the key is held alone; one step a poll period later (100 µs, the polling original's
// period) lets it catch up. Nothing runs while no key changes. Listener only.
#include <chrono>

namespace Oculomata {
namespace LinuxInput {

class KeyFollowUp {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::microseconds kDelay{100};

  // A key event was stepped at now: one more step is due kDelay later.
  void keyStepped(Clock::time_point now) {
    at_ = now + kDelay;
    pending_ = true;
  }
  // Whether a step waits.
  bool pending() const { return pending_; }
  // When the waiting step is due.
  Clock::time_point at() const { return at_; }
  // True once when the waiting step is due at now; the caller then runs it.
  bool take(Clock::time_point now) {
    if (!pending_ || now < at_) return false;
    pending_ = false;
    return true;
  }

private:
  bool pending_ = false;
  Clock::time_point at_{};
};

}  // namespace LinuxInput
}  // namespace Oculomata
