#pragma once
// Time stamps from the platform's monotonic high-resolution counter, in its own ticks
// (nanoseconds on Linux). Stamps can be taken on any thread.
#include <cstdint>

namespace Oculomata {

class Clock {
public:
  // The stamp: ticks of the framework's clock.
  uint64_t ticks;

  // A stamp of the present time.
  Clock() { update(); }
  // A stamp holding t ticks.
  Clock(unsigned long long t) : ticks(t) {}

  // Takes the present time.
  Clock& update();

  // Stamps compare by their tick counts.
  bool operator==(const Clock& c) const { return ticks == c.ticks; }
  bool operator!=(const Clock& c) const { return ticks != c.ticks; }
  bool operator<(const Clock& c) const { return ticks < c.ticks; }
  bool operator>(const Clock& c) const { return ticks > c.ticks; }
  bool operator<=(const Clock& c) const { return ticks <= c.ticks; }
  bool operator>=(const Clock& c) const { return ticks >= c.ticks; }
  // Sum and difference of the counts, wrapping at 2^64.
  Clock operator+(const Clock& c) const { return Clock(ticks + c.ticks); }
  Clock operator-(const Clock& c) const { return Clock(ticks - c.ticks); }
  Clock& operator+=(const Clock& c) { ticks += c.ticks; return *this; }
  Clock& operator-=(const Clock& c) { ticks -= c.ticks; return *this; }

  // The count in whole milliseconds, truncated toward zero.
  double at_msec() const;
  // The count in milliseconds with its fraction (for differences finer than a millisecond).
  double toMilliseconds() const;
  // A difference of ms milliseconds (rounded to the nearest tick; negative ones wrap, so
  // that adding it goes back).
  static Clock fromMilliseconds(double ms);

  // Prepares the time base; throws "HARDWARE NOT SUPPORTED" where the platform has no counter.
  static void prepareTimeBase();
};

// The present time in whole milliseconds.
long long Gettime_ms();

}  // namespace Oculomata
