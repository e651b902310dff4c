// oculomata-dots end to end: dots only inside the aperture; frozen, the field stands
// still; one frame on, the signal dots have moved by the set step.
#include <cmath>
#include <utility>

#include "example_support.h"

using namespace ExampleTest;

namespace {

// The example's viewing geometry and defaults: a 40 cm wide screen of 1024 pixels seen
// from 57 cm; an aperture of 5 degrees radius; 4.8 degrees per second rightwards at 60 Hz
// with 25 pixels to the degree, 2 pixels a frame; dots of 4 pixels.
int pixelsForDegrees(double degrees) {
  return static_cast<int>((1024 / 40.0) * 57.0 * std::tan(degrees * 3.14159265358979 / 360) * 2);
}
const int kRadius = pixelsForDegrees(10.0) / 2;
const int kCx = 512, kCy = 384;
const int kStep = static_cast<int>(std::lround(4.8 * pixelsForDegrees(1.0) / 60.0));

bool lit(const ScreenShot& s, int x, int y) { return s.at(x, y).r > 128; }

int litInAperture(const ScreenShot& s) {
  int n = 0;
  for (int y = kCy - kRadius; y <= kCy + kRadius; ++y)
    for (int x = kCx - kRadius; x <= kCx + kRadius; ++x) n += lit(s, x, y);
  return n;
}

bool sameAperture(const ScreenShot& a, const ScreenShot& b) {
  for (int y = kCy - kRadius - 4; y <= kCy + kRadius + 4; ++y)
    for (int x = kCx - kRadius - 4; x <= kCx + kRadius + 4; ++x)
      if (!(a.at(x, y) == b.at(x, y))) return false;
  return true;
}

// The shift (dx, dy) under which the most lit pixels of a are lit in b too.
std::pair<int, int> bestShift(const ScreenShot& a, const ScreenShot& b) {
  int best = -1;
  std::pair<int, int> at{0, 0};
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) {
      int n = 0;
      for (int y = kCy - kRadius; y <= kCy + kRadius; ++y)
        for (int x = kCx - kRadius; x <= kCx + kRadius; ++x) n += lit(a, x, y) && lit(b, x + dx, y + dy);
      if (n > best) best = n, at = {dx, dy};
    }
  return at;
}

using DotsTest = ExampleProgramTest;

TEST_F(DotsTest, DotsStayInTheApertureAndSignalDotsMoveByTheStep) {
  ASSERT_EQ(kRadius, 127);
  ASSERT_EQ(kStep, 2);
  ProgramRun run(OCULOMATA_DOTS);
  ASSERT_TRUE(run.started());
  ScreenShot s = waitForScreen([](const ScreenShot& sh) { return litInAperture(sh) > 5000; }, 20);
  ASSERT_GT(litInAperture(s), 5000) << run.output();

  // Nothing lit beyond the aperture and a dot's radius, near it.
  for (int y = kCy - kRadius - 20; y <= kCy + kRadius + 20; ++y)
    for (int x = kCx - kRadius - 20; x <= kCx + kRadius + 20; ++x) {
      const double r = std::hypot(x - kCx, y - kCy);
      if (r > kRadius + 2.5) {
        ASSERT_FALSE(lit(s, x, y)) << "at (" << x << ", " << y << ")";
      }
    }

  // Frozen: the field stands still.
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  pause(0.5);
  const ScreenShot frozen = VantorelTest::grabScreen();
  pause(0.5);
  ASSERT_TRUE(sameAperture(frozen, VantorelTest::grabScreen())) << "the field moved while frozen";

  // One frame on: a new field, whose signal dots moved by the step, rightwards.
  ASSERT_TRUE(VantorelTest::tapKey("Return"));
  const ScreenShot next = waitForScreen([&](const ScreenShot& sh) { return !sameAperture(frozen, sh); }, 5);
  ASSERT_FALSE(sameAperture(frozen, next)) << "Return did not advance the field";
  pause(0.5);
  ASSERT_TRUE(sameAperture(next, VantorelTest::grabScreen())) << "more than one frame went by";
  EXPECT_EQ(bestShift(frozen, next), std::make_pair(kStep, 0));

  // Running again.
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  s = waitForScreen([&](const ScreenShot& sh) { return !sameAperture(next, sh); }, 5);
  EXPECT_FALSE(sameAperture(next, s));
  expectEndsOnEscape(run);
}

}  // namespace
