#include "app/mix_geometry.h"

#include "app/display_settings.h"

namespace Vantorel {

using Oculomata::Rectangle;

MixPass mixPass(int barWidth, int soa, int c) {
  MixPass p;
  p.W = barWidth;
  p.L = 700 - 700 % (50 * barWidth);
  p.S = 25 * barWidth;
  p.N = p.L / p.S;
  p.right = DW / 2 + p.L / 2;
  p.left = DW / 2 - p.L / 2;
  p.cycle = 25 * soa;
  p.c = (c + 1) % p.cycle;
  p.s = p.c / soa;
  return p;
}

MixRows mixRows(int eccentricity, int direction) {
  if (direction == 1) return {DH / 2 - eccentricity, DH / 2 + eccentricity};
  return {DH / 2 + eccentricity, DH / 2 - eccentricity};
}

namespace {

// The single pair at step t: P[j] rightwards from the left end, Q[j] leftwards from the
// right end; drawn P[j] then Q[j], in the step colours or all yellow.
void singlePair(const MixPass& p, const MixSettings& now, int t, bool yellow, Rectangle* P,
                Rectangle* Q, BarPlan& plan) {
  const MixRows rows = mixRows(now.eccentricity, now.direction);
  const int W = now.barWidth;
  const int S = 25 * W;
  for (int j = 0; j < p.N; ++j) {
    placeBar(P[j], W, p.left + p.W * t, rows.yP, +S * j);
    placeBar(Q[j], W, p.right - p.W * t, rows.yQ, -S * j);
  }
  for (int j = 0; j < p.N; ++j) {
    const BarHue hue = yellow ? BarHue::YELLOW : mixStepHue(j, t);
    plan.push_back({&P[j], hue});
    plan.push_back({&Q[j], hue});
  }
}

// The single row of set P at step t, moving right from the left end (or left from the
// right end when leftwards), each bar drawn right after it is placed.
void singleRow(const MixPass& p, const MixSettings& now, int t, int y, bool leftwards,
               bool yellow, Rectangle* P, BarPlan& plan) {
  const int W = now.barWidth;
  const int S = 25 * W;
  for (int j = 0; j < p.N; ++j) {
    if (leftwards) {
      placeBar(P[j], W, p.right - p.W * t, y, -S * j);
    } else {
      placeBar(P[j], W, p.left + p.W * t, y, +S * j);
    }
    plan.push_back({&P[j], yellow ? BarHue::YELLOW : mixStepHue(j, t)});
  }
}

// Group k's twelve touching bars from an end of the path: from `right` leftwards or from
// `left` rightwards.
void placeGroup(const MixPass& p, const MixSettings& now, int k, int y, bool fromRight,
                Rectangle* groups) {
  const int W = now.barWidth;
  const int S = 25 * W;
  for (int i = 0; i < 12; ++i) {
    if (fromRight) {
      placeBar(groups[12 * k + i], W, p.right, y, -S * k - W * i);
    } else {
      placeBar(groups[12 * k + i], W, p.left, y, +S * k + W * i);
    }
  }
}

// The group pair: every group of set P from the left end of row yP and of set Q from the
// right end of row yQ, drawn group by group, P then Q for each bar, in the group colours.
void groupPair(const MixPass& p, const MixSettings& now, const MixRows& rows, Rectangle* groupsP,
               Rectangle* groupsQ, BarPlan& plan) {
  for (int k = 0; k < p.N; ++k) {
    placeGroup(p, now, k, rows.yP, false, groupsP);
    placeGroup(p, now, k, rows.yQ, true, groupsQ);
    for (int i = 0; i < 12; ++i) {
      plan.push_back({&groupsP[12 * k + i], mixGroupHue(i, k)});
      plan.push_back({&groupsQ[12 * k + i], mixGroupHue(i, k)});
    }
  }
}

}  // namespace

void mixMode0Bars(const MixPass& p, const MixSettings& now, Rectangle* P, Rectangle* Q,
                  Rectangle* groupsP, Rectangle* groupsQ, BarPlan& plan) {
  plan.clear();
  const int soa = now.soa;
  switch (now.type) {
    case 1:
      if (p.c % soa == 0) singlePair(p, now, p.s, false, P, Q, plan);
      break;
    case 2:
      if (p.c == 0) {
        groupPair(p, now, mixRows(now.eccentricity, now.direction), groupsP, groupsQ, plan);
      }
      break;
    case 3: {
      // The drifting row is always on top; D chooses its direction. It is placed on every
      // frame and drawn only on the frames of a step.
      const bool leftwards = now.direction != 1;
      singleRow(p, now, p.s, DH / 2 - now.eccentricity, leftwards, false, P, plan);
      if (p.c % soa != 0) plan.clear();
      if (p.c == 0) {
        const int y = DH / 2 + now.eccentricity;
        for (int k = 0; k < p.N; ++k) placeGroup(p, now, k, y, now.direction == 1, groupsP);
        for (int k = 0; k < p.N; ++k) {
          for (int i = 0; i < 12; ++i) plan.push_back({&groupsP[12 * k + i], mixGroupHue(i, k)});
        }
      }
      break;
    }
    default:
      break;
  }
}

MixPhases mixPhases(int type, int F, int duration) {
  const int p1 = F * 3000 / 1000;
  const int p2 = F * duration / 1000;
  const int p3 = F * 1000 / 1000;
  switch (type) {
    case 1:
    case 3:
      return {p1, p2, p3};
    case 2:
      return {0, p2, 0};
    default:
      return {0, 0, 0};
  }
}

void mixPhase1Bars(int type, const MixPass& p, const MixSettings& now, Rectangle* P, Rectangle* Q,
                   BarPlan& plan) {
  plan.clear();
  if (type == 1) {
    singlePair(p, now, 0, true, P, Q, plan);
  } else if (type == 3) {
    singleRow(p, now, 0, mixRows(now.eccentricity, now.direction).yP, false, true, P, plan);
  }
}

int mixPhase2Bars(int type, int n, const MixPass& p, const MixSettings& now, Rectangle* P,
                  Rectangle* Q, Rectangle* groupsP, Rectangle* groupsQ, BarPlan& plan) {
  plan.clear();
  const int r = n % p.cycle;
  const int t = r / now.soa;
  const MixRows rows = mixRows(now.eccentricity, now.direction);
  switch (type) {
    case 1:
      if (r % now.soa == 0) singlePair(p, now, t, false, P, Q, plan);
      break;
    case 2:
      if (r == 0) groupPair(p, now, rows, groupsP, groupsQ, plan);
      break;
    case 3:
      if (r % now.soa == 0) {
        singleRow(p, now, t, rows.yP, false, false, P, plan);
        if (t == 0) {
          for (int k = 0; k < p.N; ++k) {
            placeGroup(p, now, k, rows.yQ, true, groupsQ);
            for (int i = 0; i < 12; ++i) plan.push_back({&groupsQ[12 * k + i], mixGroupHue(i, k)});
          }
        }
      }
      break;
    default:
      break;
  }
  return t;
}

void mixPhase3Bars(int type, int sLast, const MixPass& p, const MixSettings& now, Rectangle* P,
                   Rectangle* Q, BarPlan& plan) {
  plan.clear();
  if (type == 1) {
    singlePair(p, now, sLast, true, P, Q, plan);
  } else if (type == 3) {
    singleRow(p, now, sLast, mixRows(now.eccentricity, now.direction).yP, false, true, P, plan);
  }
}

}  // namespace Vantorel
