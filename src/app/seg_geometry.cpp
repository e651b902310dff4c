/*
 * Turns the settings and a frame counter into a path, two masks and the bars in drawing order.
 * segFrame advances the counter, and segMasks and segBars work from its result, so it comes first.
 * Colours repeat every two bar spacings; path length, mask overlap and cycle all rest on that
 * distance.
 */
#include "app/seg_geometry.h"

#include "app/display_settings.h"

namespace Vantorel {

SegFrame segFrame(const SegSettings& v, int c) {
  SegFrame f;
  const int W = v.barWidth;
  const int I = v.interval;
  // Holds whole colour periods, which keeps N even: W = 10 and I = 2 give 650 - 10 = 640 and N =
  // 32.
  f.L = 650 - 650 % (2 * W * I);
  f.N = f.L / (W * I);
  f.right = DW / 2 + f.L / 2;
  f.left = DW / 2 - f.L / 2;
  // Reaches two spacings into the path: with those values and DW = 1024, 512 - (320 - 40) = 232,
  // which is left (192) + 40.
  f.MW = DW / 2 - (f.L / 2 - 2 * I * W);
  // After 2I steps of W a drifting bar would stand where bar j + 2 began, in the same colour, so
  // the wrap joins up.
  f.c = (c + 1) % (2 * I);
  f.first = f.c == 0;
  f.half = f.c == I;
  return f;
}

void segMasks(const SegFrame& f, Oculomata::Rectangle& leftMask, Oculomata::Rectangle& rightMask) {
  leftMask.set(f.MW, 600).centering(f.MW / 2, DH / 2);
  rightMask.set(f.MW, 600).centering(DW - f.MW / 2, DH / 2);
}

namespace {

// The flicker's colour of bar j: alternating from red on the first frame, from green on
// the half-way frame.
BarHue flickerHue(const SegFrame& f, int j) { return alternatingHue(f.first ? j : j + 1); }

}  // namespace

void segBars(const SegSettings& v, const SegFrame& f, Oculomata::Rectangle* P,
             Oculomata::Rectangle* Q, BarPlan& plan) {
  plan.clear();
  const int W = v.barWidth;
  const int I = v.interval;
  const int E = v.eccentricity;
  const int yP = v.direction == 1 ? DH / 2 - E : DH / 2 + E;
  const int yQ = v.direction == 1 ? DH / 2 + E : DH / 2 - E;
  switch (v.type) {
    case 1:
      for (int j = 0; j < f.N; ++j) {
        placeBar(P[j], W, f.left + W * f.c, yP, +I * W * j);
        placeBar(Q[j], W, f.right - W * f.c, yQ, -I * W * j);
        plan.push_back({&P[j], alternatingHue(j)});
        plan.push_back({&Q[j], alternatingHue(j)});
      }
      break;
    case 2:
      // On other frames the plan stays empty, so the bars flash twice per cycle, with their
      // colours exchanged.
      if (!f.first && !f.half) break;
      for (int j = 0; j < f.N; ++j) {
        placeBar(P[j], W, f.left, yP, +I * W * j);
        placeBar(Q[j], W, f.right, yQ, -I * W * j);
      }
      for (int j = 0; j < f.N; ++j) {
        plan.push_back({&P[j], flickerHue(f, j)});
        plan.push_back({&Q[j], flickerHue(f, j)});
      }
      break;
    case 3:
      for (int j = 0; j < f.N; ++j) {
        if (v.direction == 1) {
          placeBar(P[j], W, f.left + W * f.c, DH / 2 - E, +I * W * j);
        } else {
          placeBar(P[j], W, f.right - W * f.c, DH / 2 - E, -I * W * j);
        }
        plan.push_back({&P[j], alternatingHue(j)});
      }
      // The drifting row is already planned; the flickering row joins it on two frames per cycle.
      if (!f.first && !f.half) break;
      for (int j = 0; j < f.N; ++j) {
        if (v.direction == 1) {
          placeBar(Q[j], W, f.right, DH / 2 + E, -I * W * j);
        } else {
          placeBar(Q[j], W, f.left, DH / 2 + E, +I * W * j);
        }
        plan.push_back({&Q[j], flickerHue(f, j)});
      }
      break;
    default:
      break;
  }
}

}  // namespace Vantorel
