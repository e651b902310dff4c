// The adaptive spin window of the virtual retrace: it follows a high percentile of the
// recorded wake-up lateness plus a margin, within its bounds.
#include <gtest/gtest.h>

#include "platform/spin_window.h"

using Oculomata::SpinWindow;

namespace {
constexpr int64_t kUs = 1000;

TEST(SpinWindow, StartsAtTheMaximumUntilEnoughWakeUpsAreKnown) {
  SpinWindow w(100 * kUs, 2000 * kUs, 100 * kUs);
  EXPECT_EQ(w.window(), 2000 * kUs);
  for (int i = 0; i < SpinWindow::kWarmUp - 1; ++i) w.record(10 * kUs);
  EXPECT_EQ(w.window(), 2000 * kUs);
  w.record(10 * kUs);
  EXPECT_EQ(w.window(), 110 * kUs);
  w.reset();
  EXPECT_EQ(w.window(), 2000 * kUs);
}

TEST(SpinWindow, FollowsTheLatenessWithinItsBounds) {
  struct Case {
    const char* name;
    int64_t lateness;  // every recorded wake-up
    int64_t window;
  } cases[] = {
      {"punctual sleeps: the minimum", 0, 100 * kUs},
      {"early wake-ups count as punctual", -500 * kUs, 100 * kUs},
      {"lateness plus the margin", 300 * kUs, 400 * kUs},
      {"very late sleeps: the maximum", 5000 * kUs, 2000 * kUs},
  };
  for (const Case& c : cases) {
    SpinWindow w(100 * kUs, 2000 * kUs, 100 * kUs);
    for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(c.lateness);
    EXPECT_EQ(w.window(), c.window) << c.name;
  }
}

TEST(SpinWindow, RareOutliersAreIgnoredAndFrequentOnesAreNot) {
  SpinWindow w(50 * kUs, 2000 * kUs, 100 * kUs);
  // Two late wake-ups in 64 lie above the percentile.
  for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(i % 32 == 0 ? 1500 * kUs : 200 * kUs);
  EXPECT_EQ(w.window(), 300 * kUs);
  // One in eight late: the window covers them.
  for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(i % 8 == 0 ? 900 * kUs : 200 * kUs);
  EXPECT_EQ(w.window(), 1000 * kUs);
  // The late ones age out of the kept samples.
  for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(200 * kUs);
  EXPECT_EQ(w.window(), 300 * kUs);
}

TEST(SpinWindow, InconsistentBoundsAreOrdered) {
  SpinWindow w(500 * kUs, 100 * kUs, -5);
  EXPECT_EQ(w.window(), 500 * kUs);
  for (int i = 0; i < SpinWindow::kSamples; ++i) w.record(0);
  EXPECT_EQ(w.window(), 500 * kUs);
}
}  // namespace
