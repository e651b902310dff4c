// Counting missed periods from intervals at the clock's full resolution.
#include <gtest/gtest.h>

#include <climits>

#include "canvas/frame_count.h"

using namespace Oculomata;

TEST(FrameCount, OnTimeIntervalsCountNothingAndAMissedRetraceCountsOne) {
  for (double rate : {60.0, 100.0, 144.0, 165.0, 240.0}) {
    const double T = 1000.0 / rate;
    for (int n : {1, 2, 3}) {
      const struct {
        double interval;
        int missed;
      } cases[] = {{n * T - 0.05, 0}, {n * T, 0}, {n * T + 0.05, 0}, {n * T + T, 1}, {n * T + 2 * T, 2}};
      for (const auto& c : cases)
        EXPECT_EQ(missedPeriods(c.interval, n, T), c.missed)
            << rate << " Hz, n " << n << ", interval " << c.interval << " ms";
    }
  }
}

TEST(FrameCount, EdgesOfTheCount) {
  const double T = 1000.0 / 60.0;
  EXPECT_EQ(missedPeriods(T, 0, T), 1);           // nothing asked, one period shown
  EXPECT_EQ(missedPeriods(0.0, 3, T), 0);         // early is not missed
  EXPECT_EQ(missedPeriods(1e300, 1, T), INT_MAX);  // a pause too long to count
  EXPECT_EQ(missedPeriods(50.0, 1, 0.0), 0);      // no period known
}

// From a stamp taken between retraces the first retrace after it, within a period, was due.
TEST(FrameCount, FromAStampTheFirstRetraceIsDue) {
  const double T = 1000.0 / 60.0;
  const struct {
    double interval;
    int missed;
  } cases[] = {{0.5, 0}, {T, 0}, {T + 0.15, 0}, {T + 1.0, 1}, {2 * T, 1}, {2 * T + 1.0, 2}, {-3.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(missedAfterStamp(c.interval, T, 0.2), c.missed) << c.interval;
}
