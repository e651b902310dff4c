#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Which pixels a round dot covers, by the rule written in canvas.h: pixel (i, j) when
// (i - x)^2 + (j - y)^2 <= r^2, evaluated in double precision. Row by row for drawing the
// dot as spans, and as a bit mask over a small block for drawing it as one point.
#include <cstdint>

namespace Oculomata {

// The rows of the canvas (height rows) that the dot at height y of radius r may touch, one
// more on each side than its reach so that no rounding loses a row; false when none.
bool roundDotRows(double y, double r, int height, int& top, int& bottom);

// The covered columns lo..hi of canvas row j of the dot at (x, y) with r2 = r * r, within
// columns 0..width - 1; false when the row holds none.
bool roundDotSpan(double x, double y, double r2, int j, int width, int& lo, int& hi);

// A dot's pixels over a square block of size x size pixels (at most kMaxSize), placed on
// the canvas so that its middle lies on it. Bit c + 8 * w is the pixel in column left + c
// and in the w-th row counted up from the block's bottom row (top + size - 1): rows 0 to 3
// in bits[0], rows 4 to 7 in bits[1]. Rows counted upwards are the window's own, in which
// a point's fragments arrive.
struct DotMask {
  // The largest block a mask covers, in pixels each way.
  static const int kMaxSize = 8;
  // The block's left column on the canvas.
  int left = 0;
  // The block's top row on the canvas.
  int top = 0;
  // The block's side in pixels; 0 when the dot covers no pixel.
  int size = 0;
  // The covered pixels, one bit each as above.
  uint32_t bits[2] = {0, 0};
};

// The dot's mask within a canvas of width x height, with size 0 when the dot covers no
// pixel there. False when its pixels do not fit a block of kMaxSize on this canvas; below a
// diameter of kMaxSize they always fit on a canvas of at least kMaxSize pixels each way.
bool roundDotMask(double x, double y, double r, int width, int height, DotMask& m);

}  // namespace Oculomata
