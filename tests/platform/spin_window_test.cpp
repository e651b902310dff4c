// The spin window of the virtual retrace wait: how it follows the wake-up lateness.
#include <gtest/gtest.h>

#include "platform/spin_window.h"

using Oculomata::SpinWindow;

namespace {
const int64_t us = 1000;
}

TEST(SpinWindow, StartsAtTheMaximumAndFollowsTheSamples) {
  SpinWindow w(50 * us, 2000 * us, 50 * us);
  EXPECT_EQ(w.window(), 2000 * us);
  w.record(80 * us);
  EXPECT_EQ(w.window(), 130 * us);  // the largest sample plus the margin
  for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(60 * us);
  EXPECT_EQ(w.window(), 110 * us);  // the 80 us sample has rolled out of the ring
  w.reset();
  EXPECT_EQ(w.window(), 2000 * us);
}

TEST(SpinWindow, RareOutliersDoNotWidenItButFrequentOnesDo) {
  SpinWindow w(50 * us, 2000 * us, 50 * us);
  for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(i % 128 == 0 ? 1500 * us : 40 * us);
  EXPECT_EQ(w.window(), 90 * us);  // two outliers in 256: above the 99th percentile
  for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(i % 16 == 0 ? 700 * us : 40 * us);
  EXPECT_EQ(w.window(), 750 * us);  // one in 16 wakes late: the window covers it
}

TEST(SpinWindow, StaysWithinItsBounds) {
  struct Case {
    int64_t sample, expected;
  } cases[] = {{-5 * us, 50 * us}, {0, 50 * us}, {1 * us, 51 * us}, {1950 * us, 2000 * us}, {50000 * us, 2000 * us}};
  for (const Case& c : cases) {
    SpinWindow w(50 * us, 2000 * us, 50 * us);
    for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(c.sample);
    EXPECT_EQ(w.window(), c.expected) << c.sample;
  }
  SpinWindow swapped(3000 * us, 1000 * us, 0);  // a maximum below the minimum is the minimum
  EXPECT_EQ(swapped.window(), 3000 * us);
  swapped.record(0);
  EXPECT_EQ(swapped.window(), 3000 * us);
}
