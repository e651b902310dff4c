// The Linux time base: CLOCK_MONOTONIC, one tick per nanosecond.
#include "platform/clock.h"

#include <cmath>

#include <time.h>

namespace Oculomata {

namespace {
uint64_t nowNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}
}  // namespace

Clock& Clock::update() {
  ticks = nowNanoseconds();
  return *this;
}

double Clock::at_msec() const {
  // The integer division drops the fraction first: 1,999,999 ticks give 1.0 here but 1.999999 from
  // toMilliseconds.
  return static_cast<double>(static_cast<int64_t>(ticks) / 1000000);
}

double Clock::toMilliseconds() const { return static_cast<double>(static_cast<int64_t>(ticks)) / 1e6; }

// Rounds to the nearest tick. A negative ms wraps in the unsigned cast, -1.0 becoming 2^64 -
// 1000000, which the signed casts in at_msec and toMilliseconds turn back.
Clock Clock::fromMilliseconds(double ms) { return Clock(static_cast<uint64_t>(std::llround(ms * 1e6))); }

void Clock::prepareTimeBase() {}

long long Gettime_ms() { return static_cast<long long>(nowNanoseconds() / 1000000); }

}  // namespace Oculomata
