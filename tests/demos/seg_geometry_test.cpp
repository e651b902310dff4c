/*
 * Checks the bar layout as plain geometry, without opening a window. Settings and the previous
 * counter go into segFrame; its frame then goes, with the same settings, into segBars, which fills
 * two sets of bars and a plan saying which to draw, in what order and hue. Unless a test changes
 * them, the settings are interval 2 and bar width 10, and the expected numbers follow from these.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/seg_geometry.h"

using namespace Vantorel;
using Oculomata::Rectangle;

namespace {

// The plan holds pointers into P and Q, so neither vector may be resized while a plan is in use.
// 512 entries leave room for the largest set tested, 108 bars.
struct Sets {
  std::vector<Rectangle> P = std::vector<Rectangle>(512);
  std::vector<Rectangle> Q = std::vector<Rectangle>(512);
  BarPlan plan;
  void bars(const SegSettings& v, const SegFrame& f) { segBars(v, f, P.data(), Q.data(), plan); }
};

TEST(SegGeometry, PathBarsAndMasks) {
  struct Case {
    int I, W;
    int L, N, left, right, MW;
  };
  const Case cases[] = {
      {2, 10, 640, 32, 192, 832, 232},  // the initial values
      {3, 3, 648, 72, 188, 836, 206},
      {6, 10, 600, 10, 212, 812, 332},
      {2, 3, 648, 108, 188, 836, 200},  // the most bars a set can have
  };
  // Bars of a set stand I * W apart, so N = L / (I * W), and the path is centred on x 512: I = 3
  // and W = 3 give 648 / 9 = 72 bars between 512 - 324 = 188 and 836.
  for (const Case& c : cases) {
    SegSettings v;
    v.interval = c.I;
    v.barWidth = c.W;
    const SegFrame f = segFrame(v, 0);
    EXPECT_EQ(f.L, c.L) << c.I << " " << c.W;
    EXPECT_EQ(f.N, c.N) << c.I << " " << c.W;
    EXPECT_EQ(f.left, c.left);
    EXPECT_EQ(f.right, c.right);
    EXPECT_EQ(f.MW, c.MW);
    EXPECT_EQ(f.MW, f.left + 2 * c.I * c.W);
  }
}

TEST(SegGeometry, MasksCoverTheScreenEdges) {
  SegSettings v;
  const SegFrame f = segFrame(v, 0);
  Rectangle l, r;
  segMasks(f, l, r);
  EXPECT_DOUBLE_EQ(l.getWidth(), 232);
  EXPECT_DOUBLE_EQ(l.getHeight(), 600);
  // Each mask starts at a screen edge, so its centre lies half its width inside: 232 / 2 = 116,
  // and 1024 - 116 = 908.
  EXPECT_DOUBLE_EQ(l.getHcenter(), 116);
  EXPECT_DOUBLE_EQ(r.getHcenter(), 908);
  EXPECT_DOUBLE_EQ(l.getVcenter(), 384);
  EXPECT_DOUBLE_EQ(r.getVcenter(), 384);
}

TEST(SegGeometry, CounterCyclesOverTwoIntervals) {
  SegSettings v;
  int c = 0;
  const int expected[] = {1, 2, 3, 0, 1};
  for (int e : expected) {
    const SegFrame f = segFrame(v, c);
    // Each frame's counter is fed back as the next call's previous one; it runs modulo 2I, here 4.
    c = f.c;
    EXPECT_EQ(c, e);
    EXPECT_EQ(f.first, c == 0);
    EXPECT_EQ(f.half, c == 2);
  }
}

TEST(SegGeometry, TypeOneDriftsBothRowsInOppositeDirectionsEveryFrame) {
  SegSettings v;
  Sets s;
  const SegFrame f = segFrame(v, 0);  // c 1
  s.bars(v, f);
  ASSERT_EQ(s.plan.size(), 64u);
  for (int j = 0; j < f.N; ++j) {
    // Drawn P[j] then Q[j], red for even j.
    EXPECT_EQ(s.plan[2 * j].bar, &s.P[j]);
    EXPECT_EQ(s.plan[2 * j + 1].bar, &s.Q[j]);
    EXPECT_EQ(s.plan[2 * j].hue, j % 2 == 0 ? BarHue::RED : BarHue::GREEN);
    EXPECT_EQ(s.plan[2 * j + 1].hue, s.plan[2 * j].hue);
    // P starts from the left end and moves right by c * W, and Q mirrors it from the right end: at
    // c = 1, P[0] is at 202 and Q[0] at 822.
    EXPECT_DOUBLE_EQ(s.P[j].getHcenter(), 192 + 10 + 20 * j);
    EXPECT_DOUBLE_EQ(s.Q[j].getHcenter(), 832 - 10 - 20 * j);
    EXPECT_DOUBLE_EQ(s.P[j].getVcenter(), 344);
    EXPECT_DOUBLE_EQ(s.Q[j].getVcenter(), 424);
    EXPECT_DOUBLE_EQ(s.P[j].getWidth(), 10);
    EXPECT_DOUBLE_EQ(s.P[j].getHeight(), 40);
  }
  // When c wraps to 0 the rows jump back by (2I - 1)W.
  const SegFrame back = segFrame(v, 3);
  s.bars(v, back);
  EXPECT_DOUBLE_EQ(s.P[0].getHcenter(), 192);
}

TEST(SegGeometry, TypeTwoFlashesOnEverySecondFrameInExchangedColours) {
  SegSettings v;
  v.type = 2;
  Sets s;
  struct Case {
    int previous;
    bool drawn;
    BarHue firstHue;
  };
  // The counter becomes previous + 1 modulo 4, so the drawn cases are c = 0 and c = 2. The hue
  // given for an undrawn case is not read.
  const Case cases[] = {{3, true, BarHue::RED}, {0, false, BarHue::RED},
                        {1, true, BarHue::GREEN}, {2, false, BarHue::RED}};
  for (const Case& c : cases) {
    const SegFrame f = segFrame(v, c.previous);
    s.bars(v, f);
    if (!c.drawn) {
      EXPECT_TRUE(s.plan.empty()) << c.previous;
      continue;
    }
    ASSERT_EQ(s.plan.size(), 64u);
    EXPECT_EQ(s.plan[0].hue, c.firstHue);
    EXPECT_EQ(s.plan[2].hue, c.firstHue == BarHue::RED ? BarHue::GREEN : BarHue::RED);
    // Both flashes expect the same places: unlike type 1, the position has no c * W term.
    EXPECT_DOUBLE_EQ(s.P[0].getHcenter(), 192);
    EXPECT_DOUBLE_EQ(s.Q[0].getHcenter(), 832);
    EXPECT_DOUBLE_EQ(s.P[31].getHcenter(), 192 + 20 * 31);
  }
}

TEST(SegGeometry, TypeThreeDriftsAboveAndFlickersBelow) {
  for (int D : {1, -1}) {
    SegSettings v;
    v.type = 3;
    v.direction = D;
    Sets s;
    const SegFrame drift = segFrame(v, 0);  // c 1: the drifting row only
    s.bars(v, drift);
    ASSERT_EQ(s.plan.size(), 32u);
    EXPECT_DOUBLE_EQ(s.P[0].getVcenter(), 344);  // on top whatever D is
    // D picks the end the row starts from: 192 + 10 going right, 832 - 10 going left.
    EXPECT_DOUBLE_EQ(s.P[0].getHcenter(), D == 1 ? 202 : 822);
    const SegFrame both = segFrame(v, 1);  // c 2 = I: the half-way flash
    s.bars(v, both);
    ASSERT_EQ(s.plan.size(), 64u);
    // The rows are planned one after the other here, not interleaved as in type 1: 32 P bars fill
    // indices 0 to 31, so Q[0] is at 32.
    EXPECT_EQ(s.plan[31].bar, &s.P[31]);
    EXPECT_EQ(s.plan[32].bar, &s.Q[0]);
    EXPECT_EQ(s.plan[32].hue, BarHue::GREEN);
    EXPECT_EQ(s.plan[0].hue, BarHue::RED);
    EXPECT_DOUBLE_EQ(s.Q[0].getVcenter(), 424);
    EXPECT_DOUBLE_EQ(s.Q[0].getHcenter(), D == 1 ? 832 : 192);
    EXPECT_DOUBLE_EQ(s.Q[1].getHcenter(), D == 1 ? 812 : 212);
  }
}

TEST(SegGeometry, DirectionZeroIsExactlyMinusOneAndOtherTypesDrawNothing) {
  for (int type : {1, 2, 3}) {
    SegSettings zero, minus;
    zero.type = minus.type = type;
    zero.direction = 0;
    minus.direction = -1;
    Sets a, b;
    // Previous values 0 to 3 take the counter through its whole cycle.
    for (int c = 0; c < 4; ++c) {
      a.bars(zero, segFrame(zero, c));
      b.bars(minus, segFrame(minus, c));
      ASSERT_EQ(a.plan.size(), b.plan.size());
      for (size_t k = 0; k < a.plan.size(); ++k) {
        // The two plans point into different sets, so bars are compared by position and not by
        // address.
        EXPECT_EQ(a.plan[k].bar->left, b.plan[k].bar->left);
        EXPECT_EQ(a.plan[k].bar->top, b.plan[k].bar->top);
        EXPECT_EQ(a.plan[k].hue, b.plan[k].hue);
      }
    }
  }
  SegSettings other;
  other.type = 4;
  Sets s;
  // Previous 3 gives c = 0, a frame on which type 2 draws, so the empty plan comes from the type
  // and not from the counter.
  s.bars(other, segFrame(other, 3));
  EXPECT_TRUE(s.plan.empty());
}

TEST(SegGeometry, TemporalFrequency) {
  // One cycle lasts 2I frames, so the result is the frame rate over 2I: 60 / 4 = 15.
  EXPECT_DOUBLE_EQ(segTemporalFrequency(60.0, 2), 15.0);
  EXPECT_DOUBLE_EQ(segTemporalFrequency(60.0, 3), 10.0);
  EXPECT_DOUBLE_EQ(segTemporalFrequency(60.0, 4), 7.5);
}

}  // namespace
