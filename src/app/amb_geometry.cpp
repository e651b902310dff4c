/*
 * Turns the settings and a frame counter into bar positions without keeping any state. ambFrame
 * must come first, as ambPlaceBars relies on its path, bar count and step.
 */
#include "app/amb_geometry.h"

#include "app/display_settings.h"

namespace Vantorel {

AmbFrame ambFrame(const AmbSettings& v, int counter) {
  AmbFrame f;
  const int W = v.barWidth;
  f.R = static_cast<int>(v.ratio + 1.0);
  // Rounding down to a multiple of 2RW makes N even, so red and green still alternate where the
  // path wraps. With R = 2 and W = 7, L is 600 - 12 = 588 and N is 42.
  f.L = 600 - 600 % (2 * f.R * W);
  f.N = f.L / (f.R * W);
  f.right = DW / 2 + f.L / 2;
  f.left = DW / 2 - f.L / 2;
  // A step moves one bar width, so L / W steps cover the path once. The remainder also brings an
  // old counter into range after a setting changes.
  f.counter = (counter + 1) % ((f.L / W) * v.soa);
  f.step = f.counter / v.soa;
  f.showBars = f.counter % v.soa == 0;
  return f;
}

void ambPlaceBars(const AmbSettings& v, const AmbFrame& f, Oculomata::Rectangle* upper,
                  Oculomata::Rectangle* lower) {
  const int W = v.barWidth;
  const int E = v.eccentricity;
  const int xL = f.left + W * f.step;
  const int xR = f.right - W * f.step;
  const double left = f.left;
  const double right = f.right;
  for (int j = 0; j < f.N; ++j) {
    const int spacing = f.R * W * j;
    if (v.direction == 1) {
      placeBar(upper[j], W, xL, DH / 2 - E, +spacing);
      placeBar(lower[j], W, xR, DH / 2 + E, -spacing);
      // Step offset and spacing are each below L, so one shift is enough to wrap.
      if (upper[j].getHcenter() >= right) upper[j].shift(-f.L, 0);
      if (lower[j].getHcenter() <= left) lower[j].shift(+f.L, 0);
    } else {
      placeBar(upper[j], W, xR, DH / 2 - E, -spacing);
      placeBar(lower[j], W, xL, DH / 2 + E, +spacing);
      if (upper[j].getHcenter() <= left) upper[j].shift(+f.L, 0);
      if (lower[j].getHcenter() >= right) lower[j].shift(-f.L, 0);
    }
  }
}

}  // namespace Vantorel
