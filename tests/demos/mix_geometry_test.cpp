/*
 * Checks the placement and draw order of bars in two rows, in a continuous mode and in a trial of
 * three phases. mixPass advances the cycle counter and derives the path from the bar width; the
 * placing functions write rectangles into the caller's arrays and list the ones to draw, with
 * their hues, in the plan. Type 1 has drifting bars in both rows, type 2 flashes gratings in both,
 * and type 3 pairs one drifting row with one of gratings. An empty plan means a frame without
 * bars.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/mix_geometry.h"

using namespace Vantorel;
using Oculomata::Rectangle;

namespace {

// The plan points into these vectors, so they must keep their size while it is in use. Each group
// of a grating takes twelve places in GP or GQ, 48 for the four groups at W 5.
struct Arrays {
  std::vector<Rectangle> P = std::vector<Rectangle>(512);
  std::vector<Rectangle> Q = std::vector<Rectangle>(512);
  std::vector<Rectangle> GP = std::vector<Rectangle>(1024);
  std::vector<Rectangle> GQ = std::vector<Rectangle>(1024);
  BarPlan plan;
  void mode0(const MixPass& p, const MixSettings& v) {
    mixMode0Bars(p, v, P.data(), Q.data(), GP.data(), GQ.data(), plan);
  }
  // Returns the step reached within the cycle, which phase 3 needs to hold the bars where they
  // stopped.
  int phase2(int type, int n, const MixPass& p, const MixSettings& v) {
    return mixPhase2Bars(type, n, p, v, P.data(), Q.data(), GP.data(), GQ.data(), plan);
  }
};

TEST(MixGeometry, PathLengthAndBarCountForEveryBarWidth) {
  const int expected[][2] = {{700, 14}, {600, 8}, {600, 6}, {500, 4}, {600, 4}, {700, 4},
                             {400, 2},  {450, 2}, {500, 2}, {550, 2}, {600, 2}};
  for (int W = 2; W <= 12; ++W) {
    const MixPass p = mixPass(W, 1, 0);
    // L is a whole number of spacing pairs, so N stays even: at W 5 the spacing S is 125 and four
    // of them make 500, centred on 512.
    EXPECT_EQ(p.L, expected[W - 2][0]) << W;
    EXPECT_EQ(p.N, expected[W - 2][1]) << W;
    EXPECT_EQ(p.S, 25 * W);
  }
  const MixPass p = mixPass(5, 1, 0);
  EXPECT_EQ(p.left, 262);
  EXPECT_EQ(p.right, 762);
  const MixRows rows = mixRows(120, 1);
  EXPECT_EQ(rows.yP, 264);
  EXPECT_EQ(rows.yQ, 504);
  const MixRows swapped = mixRows(120, 0);
  EXPECT_EQ(swapped.yP, 504);
  EXPECT_EQ(swapped.yQ, 264);
}

TEST(MixGeometry, TypeOneStepsFivePixelsEveryFrameOverATwentyFiveFrameCycle) {
  MixSettings v;
  Arrays a;
  int c = 0;
  for (int frame = 1; frame <= 26; ++frame) {
    const MixPass p = mixPass(v.barWidth, v.soa, c);
    c = p.c;
    EXPECT_EQ(p.c, frame % 25);
    a.mode0(p, v);
    ASSERT_EQ(a.plan.size(), 8u);
    EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), 262 + 5 * p.s);
    EXPECT_DOUBLE_EQ(a.Q[0].getHcenter(), 762 - 5 * p.s);
    // Bar 3 starts three spacings of 125 further on; at step 24 it reaches 757, still short of the
    // end at 762, so no bar has to wrap.
    EXPECT_DOUBLE_EQ(a.P[3].getHcenter(), 262 + 5 * p.s + 375);
    // Colours change with every step.
    EXPECT_EQ(a.plan[0].hue, mixStepHue(0, p.s));
    EXPECT_EQ(a.plan[0].hue, p.s % 2 == 0 ? BarHue::RED : BarHue::GREEN);
    EXPECT_EQ(a.plan[0].bar, &a.P[0]);
    EXPECT_EQ(a.plan[1].bar, &a.Q[0]);
  }
}

TEST(MixGeometry, SoaFourShowsOneFrameInFourOverAHundredFrameCycle) {
  MixSettings v;
  v.soa = 4;
  Arrays a;
  int c = 0;
  int shown = 0;
  for (int frame = 1; frame <= 100; ++frame) {
    const MixPass p = mixPass(v.barWidth, v.soa, c);
    c = p.c;
    a.mode0(p, v);
    if (!a.plan.empty()) shown++;
  }
  // Bars are listed only where the counter is a multiple of 4, which is 25 of the 100 frames.
  EXPECT_EQ(shown, 25);
  EXPECT_EQ(c, 0);
}

TEST(MixGeometry, GratingsFlashFirstOnTheLastFrameOfACycle) {
  for (int soa : {1, 3}) {
    MixSettings v;
    v.type = 2;
    v.soa = soa;
    Arrays a;
    int c = 0;
    int firstFlash = 0;
    for (int frame = 1; frame <= 25 * soa && firstFlash == 0; ++frame) {
      const MixPass p = mixPass(v.barWidth, v.soa, c);
      c = p.c;
      a.mode0(p, v);
      if (!a.plan.empty()) firstFlash = frame;
    }
    // mixPass counts before it reports, so a start from 0 gives 1 first, and the 0 that triggers
    // the flash comes only on frame 25 * soa.
    EXPECT_EQ(firstFlash, 25 * soa);
    ASSERT_EQ(a.plan.size(), 4u * 12 * 2);
    // Group k, bar i: P then Q, twelve touching bars, groups S apart.
    EXPECT_EQ(a.plan[0].bar, &a.GP[0]);
    EXPECT_EQ(a.plan[1].bar, &a.GQ[0]);
    EXPECT_EQ(a.plan[2].bar, &a.GP[1]);
    EXPECT_DOUBLE_EQ(a.GP[0].getHcenter(), 262);
    EXPECT_DOUBLE_EQ(a.GP[11].getHcenter(), 262 + 55);
    EXPECT_DOUBLE_EQ(a.GP[12].getHcenter(), 262 + 125);
    EXPECT_DOUBLE_EQ(a.GQ[0].getHcenter(), 762);
    EXPECT_DOUBLE_EQ(a.GQ[13].getHcenter(), 762 - 125 - 5);
    EXPECT_DOUBLE_EQ(a.GP[0].getVcenter(), 264);
    EXPECT_DOUBLE_EQ(a.GQ[0].getVcenter(), 504);
    EXPECT_EQ(a.plan[0].hue, BarHue::RED);
    EXPECT_EQ(a.plan[2].hue, BarHue::GREEN);
    // Twenty-four entries precede it, twelve bars in two rows; the hue follows group plus bar, so
    // this group starts green.
    EXPECT_EQ(a.plan[24].hue, BarHue::GREEN);  // group 1, bar 0
  }
}

TEST(MixGeometry, TypeThreeKeepsTheDriftOnTopAndDChoosesItsDirection) {
  for (int D : {1, -1}) {
    MixSettings v;
    v.type = 3;
    v.direction = D;
    Arrays a;
    const MixPass step = mixPass(5, 1, 2);  // c 3, s 3: the drifting row only
    a.mode0(step, v);
    ASSERT_EQ(a.plan.size(), 4u);
    EXPECT_DOUBLE_EQ(a.P[0].getVcenter(), 264);
    EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), D == 1 ? 262 + 15 : 762 - 15);
    EXPECT_DOUBLE_EQ(a.P[1].getHcenter(), D == 1 ? 262 + 15 + 125 : 762 - 15 - 125);
    const MixPass flash = mixPass(5, 1, 24);  // c 0: the group row too
    a.mode0(flash, v);
    ASSERT_EQ(a.plan.size(), 4u + 48);
    EXPECT_EQ(a.plan[4].bar, &a.GP[0]);
    EXPECT_DOUBLE_EQ(a.GP[0].getVcenter(), 504);
    EXPECT_DOUBLE_EQ(a.GP[0].getHcenter(), D == 1 ? 762 : 262);
    EXPECT_DOUBLE_EQ(a.GP[1].getHcenter(), D == 1 ? 757 : 267);
  }
  // Placed but not drawn between steps.
  MixSettings v;
  v.type = 3;
  v.soa = 2;
  Arrays a;
  a.mode0(mixPass(5, 2, 0), v);  // c 1
  EXPECT_TRUE(a.plan.empty());
  EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), 262);
}

TEST(MixGeometry, PhaseLengths) {
  struct Case {
    int type, duration;
    int p1, p2, p3;
  };
  // p2 is the duration turned into frames at 60 a second: 200 ms give 12. Types 1 and 3 add 180
  // frames before and 60 after, type 2 has the middle part only and type 4 has none.
  const Case cases[] = {{1, 500, 180, 30, 60}, {1, 200, 180, 12, 60}, {3, 3000, 180, 180, 60},
                        {2, 500, 0, 30, 0},    {2, 250, 0, 15, 0},    {4, 500, 0, 0, 0}};
  for (const Case& c : cases) {
    const MixPhases ph = mixPhases(c.type, 60, c.duration);
    EXPECT_EQ(ph.p1, c.p1) << c.type << " " << c.duration;
    EXPECT_EQ(ph.p2, c.p2) << c.type << " " << c.duration;
    EXPECT_EQ(ph.p3, c.p3) << c.type << " " << c.duration;
  }
  const MixPhases initial = mixPhases(1, 60, 500);
  EXPECT_EQ(1 + initial.p1 + initial.p2 + initial.p3 + 1, 272);
}

TEST(MixGeometry, TrialOfTypeOne) {
  MixSettings v;
  Arrays a;
  const MixPass p = mixPass(5, 1, 7);
  // Though the pass stands at counter 8, phase 1 puts the bars at their step 0 places.
  mixPhase1Bars(1, p, v, a.P.data(), a.Q.data(), a.plan);
  ASSERT_EQ(a.plan.size(), 8u);
  for (const BarDraw& d : a.plan) EXPECT_EQ(d.hue, BarHue::YELLOW);
  EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), 262);
  EXPECT_DOUBLE_EQ(a.Q[0].getHcenter(), 762);

  int sLast = 0;
  for (int n = 0; n < 30; ++n) {
    sLast = a.phase2(1, n, p, v);
    EXPECT_EQ(sLast, n % 25);
    ASSERT_EQ(a.plan.size(), 8u);
    EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), 262 + 5 * sLast);
  }
  EXPECT_EQ(sLast, 4);
  // The last n is 29 and 29 % 25 is 4, so phase 3 keeps the bars 20 pixels from their starting
  // places.
  mixPhase3Bars(1, sLast, p, v, a.P.data(), a.Q.data(), a.plan);
  EXPECT_EQ(a.plan[0].hue, BarHue::YELLOW);
  EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), 262 + 20);
  EXPECT_DOUBLE_EQ(a.Q[0].getHcenter(), 762 - 20);
}

TEST(MixGeometry, TrialKeepsThePassValuesButReadsWidthAndSpacingAfresh) {
  MixSettings v;
  Arrays a;
  const MixPass p = mixPass(5, 2, 0);  // cycle 50, W 5 for the steps
  v.barWidth = 8;                      // changed in the console during the trial
  v.soa = 1;
  const int t = a.phase2(1, 53, p, v);  // r = 3 (pass cycle), t = 3 (current SOA)
  // The pass's SOA of 2 would give 3 / 2 = 1, so a result of 3 shows that the current SOA is read.
  EXPECT_EQ(t, 3);
  ASSERT_EQ(a.plan.size(), 8u);  // N stays 4, from the pass
  EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), 262 + 5 * 3);
  EXPECT_DOUBLE_EQ(a.P[1].getHcenter(), 262 + 5 * 3 + 200);
  EXPECT_DOUBLE_EQ(a.P[0].getWidth(), 8);
}

TEST(MixGeometry, TrialOfTypeThreeAlwaysDriftsRightwardsAndDChoosesTheRow) {
  for (int D : {1, 0}) {
    MixSettings v;
    v.type = 3;
    v.direction = D;
    Arrays a;
    const MixPass p = mixPass(5, 1, 0);
    // Unlike the continuous mode, where the drifting row stays on top, here D moves it between 264
    // and 504 and the gratings take the other row.
    const int drift = D == 1 ? 264 : 504;
    const int grating = D == 1 ? 504 : 264;
    mixPhase1Bars(3, p, v, a.P.data(), a.Q.data(), a.plan);
    ASSERT_EQ(a.plan.size(), 4u);
    EXPECT_DOUBLE_EQ(a.P[0].getVcenter(), drift);
    EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), 262);
    EXPECT_EQ(a.plan[0].hue, BarHue::YELLOW);

    a.phase2(3, 0, p, v);  // t 0: the row and the gratings
    ASSERT_EQ(a.plan.size(), 4u + 48);
    EXPECT_EQ(a.plan[4].bar, &a.GQ[0]);
    EXPECT_DOUBLE_EQ(a.GQ[0].getVcenter(), grating);
    EXPECT_DOUBLE_EQ(a.GQ[0].getHcenter(), 762);
    a.phase2(3, 7, p, v);  // t 7: the row only, further right
    ASSERT_EQ(a.plan.size(), 4u);
    EXPECT_DOUBLE_EQ(a.P[0].getHcenter(), 262 + 35);
    EXPECT_EQ(a.plan[0].hue, BarHue::GREEN);
  }
}

TEST(MixGeometry, TrialOfTypeTwoFlashesOncePerCycle) {
  MixSettings v;
  v.type = 2;
  v.soa = 2;
  Arrays a;
  const MixPass p = mixPass(5, 2, 0);
  int flashes = 0;
  for (int n = 0; n < 120; ++n) {
    a.phase2(2, n, p, v);
    if (!a.plan.empty()) {
      flashes++;
      EXPECT_EQ(n % 50, 0);
    }
  }
  // The cycle is 25 * 2 = 50 frames, so n 0, 50 and 100 flash within the 120.
  EXPECT_EQ(flashes, 3);
  mixPhase1Bars(2, p, v, a.P.data(), a.Q.data(), a.plan);
  EXPECT_TRUE(a.plan.empty());
}

}  // namespace
