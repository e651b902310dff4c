// oculomata-grating end to end: the grating's luminance along a row, the circular
// window's edge, the drift, and a contrast change from the console.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "example_support.h"

using namespace ExampleTest;

namespace {

// The example's viewing geometry and defaults: a 40 cm wide screen of 1024 pixels seen
// from 57 cm, a window of 4 degrees radius, 1 cycle per degree, contrast 0.5.
int pixelsForDegrees(double degrees) {
  return static_cast<int>((1024 / 40.0) * 57.0 * std::tan(degrees * 3.14159265358979 / 360) * 2);
}
const int kRadius = pixelsForDegrees(8.0) / 2;
const int kWavelength = pixelsForDegrees(1.0);
const int kCx = 512, kCy = 384;
const int kMeanGrey = 128;

// The grey level at column x for this contrast and phase (in cycles): the grating's
// formula, mean (1 + contrast sin(2 pi (x / wavelength + phase))) around the mean grey.
int expectedLevel(int x, double phase, double contrast) {
  const double v = kMeanGrey / 255.0 * (1 + contrast * std::sin(2 * M_PI * (double(x) / kWavelength + phase)));
  return static_cast<int>(v * 255.0 + 0.5);
}

int grey(const ScreenShot& s, int x, int y) {
  const Rgb& p = s.at(x, y);
  return (p.r == p.g && p.g == p.b) ? p.r : -1;
}

// Fits the drift phase of the centre row: the phase, in steps of 1/2000 cycle, for which
// every pixel inside the window is closest to expectedLevel. Returns the phase and the
// worst difference.
std::pair<double, int> fitRow(const ScreenShot& s, double contrast) {
  const int kSteps = 2000;
  double bestPhase = -1;
  int bestError = 1 << 20;
  for (int step = 0; step < kSteps; ++step) {
    const double phase = double(step) / kSteps;
    int worst = 0;
    for (int x = kCx - kRadius; x <= kCx + kRadius && worst < bestError; ++x) {
      const int v = grey(s, x, kCy);
      worst = std::max(worst, v < 0 ? 1000 : std::abs(v - expectedLevel(x, phase, contrast)));
    }
    if (worst < bestError) {
      bestError = worst;
      bestPhase = phase;
    }
  }
  return {bestPhase, bestError};
}

bool gratingShown(const ScreenShot& s) {
  int lo = 255, hi = 0;
  for (int x = kCx - kRadius / 2; x <= kCx + kRadius / 2; ++x) {
    lo = std::min(lo, s.at(x, kCy).r);
    hi = std::max(hi, s.at(x, kCy).r);
  }
  return hi - lo > 100 && grey(s, kCx + kRadius + 5, kCy) == kMeanGrey;
}

// Every column whose grating level differs from the background must show that level
// inside the window and the background outside it. The window is the circle of radius
// kRadius + 1/2 around the centre pixel (the example's patch is 2 kRadius + 1 pixels wide).
void expectCircularWindow(const ScreenShot& s) {
  int columnsChecked = 0;
  for (int x = kCx - kRadius; x <= kCx + kRadius; ++x) {
    const int level = grey(s, x, kCy);
    if (std::abs(level - kMeanGrey) < 3) continue;
    ++columnsChecked;
    const int dx = x - kCx;
    for (int y = kCy - kRadius - 3; y <= kCy + kRadius + 3; ++y) {
      const int dy = y - kCy;
      const bool inside = dx * dx + dy * dy <= (kRadius + 0.5) * (kRadius + 0.5);
      ASSERT_EQ(grey(s, x, y), inside ? level : kMeanGrey)
          << "at (" << x << ", " << y << "), " << (inside ? "inside" : "outside") << " the window";
    }
  }
  EXPECT_GT(columnsChecked, kRadius);
  // Beyond the window along the centre row: only the background.
  for (int d = kRadius + 1; d <= kRadius + 2 * kWavelength; ++d) {
    EXPECT_EQ(grey(s, kCx - d, kCy), kMeanGrey) << "left of the window at " << kCx - d;
    EXPECT_EQ(grey(s, kCx + d, kCy), kMeanGrey) << "right of the window at " << kCx + d;
  }
}

using GratingTest = ExampleProgramTest;

TEST_F(GratingTest, SineLuminanceInACircularWindowThatDriftsAndFollowsTheConsole) {
  ASSERT_EQ(kRadius, 102);
  ASSERT_EQ(kWavelength, 25);
  ProgramRun run(OCULOMATA_GRATING);
  ASSERT_TRUE(run.started());
  ScreenShot s = waitForScreen(gratingShown, 20);
  ASSERT_TRUE(gratingShown(s)) << run.output();

  const auto [phase, error] = fitRow(s, 0.5);
  EXPECT_LE(error, 1) << "best drift phase " << phase;
  expectCircularWindow(s);

  // It drifts: a later picture fits another phase.
  s = waitForScreen([&](const ScreenShot& sh) { return gratingShown(sh) && fitRow(sh, 0.5).first != phase; },
                    10);
  const auto later = fitRow(s, 0.5);
  EXPECT_NE(later.first, phase);
  EXPECT_LE(later.second, 1);

  // Down twice selects "Contrast"; right raises it by 0.05 to 0.55.
  ASSERT_TRUE(VantorelTest::tapKey("Down"));
  pause(0.3);
  ASSERT_TRUE(VantorelTest::tapKey("Down"));
  pause(0.3);
  ASSERT_TRUE(VantorelTest::tapKey("Right"));
  s = waitForScreen([](const ScreenShot& sh) { return gratingShown(sh) && fitRow(sh, 0.55).second <= 1; }, 10);
  EXPECT_LE(fitRow(s, 0.55).second, 1);
  EXPECT_GT(fitRow(s, 0.5).second, 1) << "the contrast did not change";
  expectCircularWindow(s);

  // Many changes in a row, each a setter call between frames: the contrast goes down and up
  // by 0.05 a few dozen times; wherever a press may have been merged with another, it ends
  // at 0.5 to 0.6, and the picture follows.
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(VantorelTest::tapKey("Left"));
    pause(0.15);
    ASSERT_TRUE(VantorelTest::tapKey("Right"));
    pause(0.15);
  }
  auto fitsOne = [](const ScreenShot& sh) {
    return gratingShown(sh) && (fitRow(sh, 0.5).second <= 1 || fitRow(sh, 0.55).second <= 1 ||
                                fitRow(sh, 0.6).second <= 1);
  };
  s = waitForScreen(fitsOne, 10);
  EXPECT_TRUE(fitsOne(s)) << run.output();
  expectCircularWindow(s);
  ASSERT_TRUE(run.running()) << run.output();

  expectEndsOnEscape(run);
}

}  // namespace
