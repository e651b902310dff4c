#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The shader program that draws a batch of round dots as one GL point each: every point
// carries its dot's coverage mask (DotMask), and its fragments outside the mask are
// dropped, so each dot covers exactly the pixels of its rule. One per canvas, made in the
// canvas's context the first time it is needed; canvases up to 65536 pixels each way; where the driver has no GLSL 1.30 it is
// not available and dots are drawn as spans. Main thread only.
#include <cstdint>

#include "canvas/dot_coverage.h"

namespace Oculomata {

class DotProgram {
public:
  // True when the program exists, or could be made now, in the context of the canvas
  // opened at openTicks (its open time), which must be current.
  bool available(int64_t openTicks);
  // The four words that stand for a dot's point: its mask's bits[0] and bits[1], its
  // block's left column and top row (left + 65536 * top), and the block's size.
  static void words(const DotMask& m, uint32_t out[4]) {
    out[0] = m.bits[0];
    out[1] = m.bits[1];
    out[2] = static_cast<uint32_t>(m.left) | static_cast<uint32_t>(m.top) << 16;
    out[3] = static_cast<uint32_t>(m.size);
  }
  // Draws n points, four words each (words), in colours (r, g, b, a floats each) or, when
  // null, in the current colour. Leaves the GL state as it found it.
  void draw(const uint32_t* points, const float* colors, int n) const;

private:
  int64_t openTicks_ = -1;  // the canvas opening the program belongs to
  unsigned int program_ = 0;
  int viewport_ = -1;  // the viewport uniform's location
  bool failed_ = false;
};

}  // namespace Oculomata
