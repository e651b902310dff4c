#pragma once
// The shader program that draws a batch of round dots as one GL point each: every point
// carries its dot's coverage mask (DotMask), and its fragments outside the mask are
// dropped, so each dot covers exactly the pixels of its rule. One per canvas, made in the
// canvas's context the first time it is needed; where the driver has no GLSL 1.30 it is
// not available and dots are drawn as spans. Main thread only.
#include <cstdint>

namespace Oculomata {

class DotProgram {
public:
  // True when the program exists, or could be made now, in the context of the canvas
  // opened at openTicks (its open time), which must be current.
  bool available(int64_t openTicks);
  // Draws n points: vertices (x, y in canvas coordinates, 2 floats each), masks (3 words
  // each: bits[0], bits[1], block size), colours (r, g, b, a floats each) or null for the
  // current colour. Leaves the GL state as it found it.
  void draw(const float* vertices, const uint32_t* masks, const float* colors, int n) const;

private:
  int64_t openTicks_ = -1;  // the canvas opening the program belongs to
  unsigned int program_ = 0;
  int viewport_ = -1;  // the viewport uniform's location
  bool failed_ = false;
};

}  // namespace Oculomata
