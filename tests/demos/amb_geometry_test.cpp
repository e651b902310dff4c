/*
 * Checks the frame-by-frame layout of two rows of bars that drift in opposite directions along a
 * path centred on x 512. ambFrame advances the counter it is given and works out the path, the bar
 * count, the step and whether bars show; ambPlaceBars then sets the rectangles from that frame.
 * The caller feeds the returned counter into the next ambFrame call, which is how the motion
 * advances.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/amb_geometry.h"

using namespace Vantorel;
using Oculomata::Rectangle;

namespace {

// ambPlaceBars gets bare pointers without a length, so the arrays must hold at least N bars; 512
// is well above the 100 of the largest case below.
struct Rows {
  std::vector<Rectangle> upper = std::vector<Rectangle>(512);
  std::vector<Rectangle> lower = std::vector<Rectangle>(512);
};

TEST(AmbGeometry, RatioTruncatesToTheBarSpacing) {
  struct Case {
    double ratio;
    int R;
  };
  // The fraction is cut off and one is added, so 1.0 and 1.5 both give 2 while 2.0 gives 3.
  const Case cases[] = {{1.0, 2}, {1.5, 2}, {2.0, 3}, {2.5, 3}, {6.0, 7}};
  for (const Case& c : cases) {
    AmbSettings v;
    v.ratio = c.ratio;
    EXPECT_EQ(ambFrame(v, 0).R, c.R) << c.ratio;
  }
}

TEST(AmbGeometry, PathLengthBarCountAndEnds) {
  struct Case {
    double ratio;
    int W;
    int L, N, left, right;
  };
  const Case cases[] = {
      {1.0, 6, 600, 50, 212, 812},  // the initial values
      {1.0, 7, 588, 42, 218, 806},
      {1.0, 3, 600, 100, 212, 812},  // the most bars a row can have
      {6.0, 10, 560, 8, 232, 792},
      {2.0, 9, 594, 22, 215, 809},
  };
  for (const Case& c : cases) {
    AmbSettings v;
    v.ratio = c.ratio;
    v.barWidth = c.W;
    const AmbFrame f = ambFrame(v, 0);
    EXPECT_EQ(f.L, c.L) << c.ratio << " " << c.W;
    EXPECT_EQ(f.N, c.N) << c.ratio << " " << c.W;
    EXPECT_EQ(f.left, c.left);
    EXPECT_EQ(f.right, c.right);
    // The path is the longest run of whole spacing pairs within 600: for ratio 2.0 and W 9, R is
    // 3, a pair is 54, and 11 pairs make 594 with 22 bars. N is therefore even, and red and green
    // still alternate where the last bar meets the first.
    EXPECT_EQ(f.L % (2 * f.R * c.W), 0);
  }
}

TEST(AmbGeometry, CounterPeriodStepAndShownFrames) {
  AmbSettings v;  // SOA 2, W 6: period 200 frames, 100 steps
  int counter = 0;
  int shown = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    const AmbFrame f = ambFrame(v, counter);
    counter = f.counter;
    EXPECT_EQ(f.counter, frame % 200);
    EXPECT_EQ(f.step, f.counter / 2);
    // Bars show only on the first frame of a step: with SOA 2 these are the even counters, 100 of
    // 200.
    if (f.showBars) shown++;
  }
  EXPECT_EQ(shown, 100);

  struct Case {
    int soa, counter, next;
    bool shown;
  };
  const Case cases[] = {{1, 0, 1, true}, {1, 99, 0, true}, {10, 0, 1, false},
                        {10, 9, 10, true}, {10, 999, 0, true}};
  for (const Case& c : cases) {
    v.soa = c.soa;
    const AmbFrame f = ambFrame(v, c.counter);
    EXPECT_EQ(f.counter, c.next) << c.soa << " " << c.counter;
    EXPECT_EQ(f.showBars, c.shown) << c.soa << " " << c.counter;
  }
}

TEST(AmbGeometry, ACounterBeyondANewShorterPeriodIsBroughtBack) {
  AmbSettings v;
  v.barWidth = 10;  // L 600, L/W 60, period 120
  const AmbFrame f = ambFrame(v, 199);
  // 199 becomes 200, and 200 modulo 120 is 80; at two frames a step that is step 40.
  EXPECT_EQ(f.counter, 80);
  EXPECT_EQ(f.step, 40);
}

TEST(AmbGeometry, InitialBarsAreSixByFortyOnTheTwoRows) {
  AmbSettings v;
  Rows rows;
  const AmbFrame f = ambFrame(v, 0);  // counter 1, step 0
  ambPlaceBars(v, f, rows.upper.data(), rows.lower.data());
  for (int j = 0; j < f.N; ++j) {
    EXPECT_DOUBLE_EQ(rows.upper[j].getWidth(), 6);
    EXPECT_DOUBLE_EQ(rows.upper[j].getHeight(), 40);
    EXPECT_DOUBLE_EQ(rows.upper[j].getVcenter(), 304);
    EXPECT_DOUBLE_EQ(rows.lower[j].getVcenter(), 464);
    EXPECT_DOUBLE_EQ(rows.upper[j].getHcenter(), 212 + 12 * j);
    // The lower row starts on the right end, which it may touch.
    EXPECT_DOUBLE_EQ(rows.lower[j].getHcenter(), 812 - 12 * j);
  }
}

TEST(AmbGeometry, WrapAroundAtTheExactEnds) {
  AmbSettings v;
  Rows rows;
  // Step 2: the upper bar 49 lands exactly on the right end, the lower bar 49 exactly on
  // the left end; with D 1 both are moved to the other end.
  AmbFrame f = ambFrame(v, 3);
  ASSERT_EQ(f.step, 2);
  ambPlaceBars(v, f, rows.upper.data(), rows.lower.data());
  EXPECT_DOUBLE_EQ(rows.upper[49].getHcenter(), 212);
  EXPECT_DOUBLE_EQ(rows.lower[49].getHcenter(), 812);
  EXPECT_DOUBLE_EQ(rows.upper[48].getHcenter(), 800);
  EXPECT_DOUBLE_EQ(rows.lower[48].getHcenter(), 224);

  // The other directions: the upper row starts at the right end and moves left.
  v.direction = -1;
  ambPlaceBars(v, f, rows.upper.data(), rows.lower.data());
  EXPECT_DOUBLE_EQ(rows.upper[49].getHcenter(), 812);
  EXPECT_DOUBLE_EQ(rows.lower[49].getHcenter(), 212);
}

TEST(AmbGeometry, BarCentresStayWithinThePathOverAWholePeriod) {
  for (int D : {1, 0, -1}) {
    for (int W : {3, 7, 10}) {
      AmbSettings v;
      v.direction = D;
      v.barWidth = W;
      v.soa = 1;
      v.ratio = 2.5;
      Rows rows;
      int counter = 0;
      const int period = ambFrame(v, 0).L / W;
      for (int frame = 0; frame < period; ++frame) {
        const AmbFrame f = ambFrame(v, counter);
        counter = f.counter;
        ambPlaceBars(v, f, rows.upper.data(), rows.lower.data());
        for (int j = 0; j < f.N; ++j) {
          const double u = rows.upper[j].getHcenter();
          const double l = rows.lower[j].getHcenter();
          // The row that moves right lies in [left, right), the one moving left in (left, right].
          const double rightwards = D == 1 ? u : l;
          const double leftwards = D == 1 ? l : u;
          // The two ends count as one place on a loop, so each row may touch only the end it
          // starts from.
          ASSERT_GE(rightwards, f.left);
          ASSERT_LT(rightwards, f.right);
          ASSERT_GT(leftwards, f.left);
          ASSERT_LE(leftwards, f.right);
        }
      }
    }
  }
}

TEST(AmbGeometry, RowsMoveOneBarWidthPerStepInOppositeDirections) {
  AmbSettings v;
  Rows a, b;
  const AmbFrame f0 = ambFrame(v, 9);   // step 5
  const AmbFrame f1 = ambFrame(v, 11);  // step 6
  ambPlaceBars(v, f0, a.upper.data(), a.lower.data());
  ambPlaceBars(v, f1, b.upper.data(), b.lower.data());
  // Bar 3 goes from 278 to 284 and its counterpart from 746 to 740, both far from the ends, where
  // a wrap would spoil the difference.
  EXPECT_DOUBLE_EQ(b.upper[3].getHcenter() - a.upper[3].getHcenter(), 6);
  EXPECT_DOUBLE_EQ(b.lower[3].getHcenter() - a.lower[3].getHcenter(), -6);
}

TEST(AmbGeometry, DirectionZeroIsExactlyMinusOne) {
  for (int counter : {0, 5, 77, 150}) {
    AmbSettings zero, minus;
    zero.direction = 0;
    minus.direction = -1;
    Rows a, b;
    ambPlaceBars(zero, ambFrame(zero, counter), a.upper.data(), a.lower.data());
    ambPlaceBars(minus, ambFrame(minus, counter), b.upper.data(), b.lower.data());
    for (int j = 0; j < 50; ++j) {
      // Compared exactly, without the small tolerance of EXPECT_DOUBLE_EQ, since direction 0 must
      // give identical positions.
      EXPECT_EQ(a.upper[j].left, b.upper[j].left);
      EXPECT_EQ(a.lower[j].left, b.lower[j].left);
      EXPECT_EQ(a.upper[j].top, b.upper[j].top);
    }
  }
}

TEST(AmbGeometry, ColoursAlternateWithBarAndStep) {
  EXPECT_EQ(ambBarHue(0, 0), BarHue::RED);
  EXPECT_EQ(ambBarHue(1, 0), BarHue::GREEN);
  EXPECT_EQ(ambBarHue(0, 1), BarHue::GREEN);
  // Red needs an even sum of bar and step: 5 + 3 is 8.
  EXPECT_EQ(ambBarHue(5, 3), BarHue::RED);
}

}  // namespace
