/*
 * Checks that Clock holds an unsigned 64-bit nanosecond count whose arithmetic wraps, converts to
 * and from milliseconds, and reads the current time when default-constructed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"

using namespace Oculomata;

TEST(Clock, ArithmeticAndComparisons) {
  EXPECT_EQ(Clock(1500000).at_msec(), 1);  // 1.5 ms of nanoseconds truncates
  EXPECT_EQ(Clock(999999).at_msec(), 0);
  // 5 - 7 wraps to 2^64 - 2; comparisons are unsigned, so this negative difference ranks above
  // both operands.
  Clock wrapped = Clock(5) - Clock(7);
  EXPECT_EQ(wrapped.ticks, ~uint64_t(0) - 1);
  EXPECT_TRUE(wrapped > Clock(5));
  EXPECT_TRUE(wrapped > Clock(7));
  EXPECT_TRUE(Clock(3) == Clock(3));
  EXPECT_TRUE(Clock(3) < Clock(4));
  EXPECT_TRUE(Clock(3) <= Clock(3));
  EXPECT_TRUE(Clock(4) >= Clock(3));
  EXPECT_TRUE(Clock(4) != Clock(3));
  Clock c(10);
  c += Clock(5);
  EXPECT_EQ(c.ticks, 15u);
  c -= Clock(20);
  EXPECT_EQ(c.ticks, ~uint64_t(0) - 4);
  EXPECT_EQ((Clock(2) + Clock(3)).ticks, 5u);
}

TEST(Clock, MillisecondsToTicksAndBack) {
  for (double ms : {0.0, 0.25, 16.6667, 1000.0, -5.5}) {
    const Clock c = Clock::fromMilliseconds(ms);
    // For -5.5 to come back, the wrapped ticks must be read as a signed count.
    EXPECT_NEAR(c.toMilliseconds(), ms, 1e-6) << ms;
    EXPECT_EQ((Clock(1000000000ull) + c - Clock(1000000000ull)).ticks, c.ticks) << ms;
  }
}

TEST(Clock, MeasuresRealTime) {
  Clock start;
  long long ms = Gettime_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Clock now;
  double elapsed = (now - start).at_msec();
  EXPECT_GE(elapsed, 19);
  // Loose upper bound, as a sleep may overrun on a busy machine.
  EXPECT_LT(elapsed, 1000);
  EXPECT_GE(Gettime_ms() - ms, 19);
  EXPECT_TRUE(start <= now);
}
