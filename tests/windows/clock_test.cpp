/*
 * Checks tick-to-millisecond conversion against the system performance counter, clock readings
 * across a sleep, and unsigned differences. The first two tests prepare the time base before using
 * a clock.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/clock.h"

using namespace Oculomata;

namespace {
long long ticksPerMillisecond() {
  LARGE_INTEGER f;
  EXPECT_TRUE(QueryPerformanceFrequency(&f));
  return f.QuadPart / 1000;
}
}  // namespace

TEST(WinClock, ConvertsCounterTicksToTruncatedMilliseconds) {
  Clock::prepareTimeBase();
  const unsigned long long rate = static_cast<unsigned long long>(ticksPerMillisecond());
  // A rate of 0 would make rate - 1 below wrap to the largest unsigned value.
  ASSERT_GT(rate, 0u);
  struct Case {
    unsigned long long ticks;
    double ms;
  } cases[] = {
      {0, 0}, {rate - 1, 0}, {rate, 1}, {rate + rate / 2, 1}, {2 * rate - 1, 1}, {2 * rate, 2},
      {1000 * rate, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Clock(c.ticks).at_msec(), c.ms) << c.ticks << " ticks at " << rate << " per ms";
  }
}

TEST(WinClock, StampsFollowTheCounter) {
  Clock::prepareTimeBase();
  Clock start;
  const long long startMs = Gettime_ms();
  Sleep(30);
  Clock now;
  EXPECT_TRUE(start <= now);
  const double elapsed = (now - start).at_msec();
  // The bound sits 5 ms under the 30 ms sleep, since Sleep can return slightly early.
  EXPECT_GE(elapsed, 25);
  EXPECT_LT(elapsed, 5000);
  EXPECT_GE(Gettime_ms() - startMs, 25);
  Clock again;
  EXPECT_TRUE(now <= again.update());
}

TEST(WinClock, DifferencesWrapAsUnsigned) {
  // 5 - 7 wraps to 2^64 - 2, so the difference compares greater than both operands.
  Clock wrapped = Clock(5) - Clock(7);
  EXPECT_EQ(wrapped.ticks, ~0ull - 1);
  EXPECT_TRUE(wrapped > Clock(5));
  EXPECT_TRUE(wrapped > Clock(7));
}
