#pragma once
// What a flip hands to the display: the window's back buffer as the output stage left it,
// read just before the swap (after the encoding pass and the overlays).
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

namespace CanvasTest {

// The rows y0 .. y0 + rows - 1 (canvas rows, from the top) of the window's back buffer at
// the next flip of canvas: 8-bit RGB per pixel, or with tenBit 10-bit RGB unpacked from
// GL_UNSIGNED_INT_2_10_10_10_REV.
struct Output {
  int width = 0, rows = 0;
  std::vector<int> r, g, b;
  int at(const std::vector<int>& c, int x, int row) const { return c[static_cast<size_t>(row) * width + x]; }
};
Output flipAndRead(Oculomata::Canvas& canvas, int y0, int rows, bool tenBit = false);

}  // namespace CanvasTest
