#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Text as laid out for one font and layout: glyphs with their origins, and the box.
#include <cstdint>
#include <vector>

namespace Oculomata {

// One glyph of laid-out text. Origins are in pixels from the point the text is drawn at
// (y grows downwards), before rounding.
struct LaidGlyph {
  int face;             // index into the font's faces (0: the font itself)
  unsigned int glyph;   // glyph index in that face
  // The origin's x.
  double x;
  // The origin's y.
  double y;
  // HarfBuzz's advance, 1/64 pixel.
  int xAdvance;
  // HarfBuzz's offset right, 1/64 pixel.
  int xOffset;
  // HarfBuzz's offset up, 1/64 pixel.
  int yOffset;
  int line;             // which line it is on
};

// A string laid out in lines of glyphs.
struct LaidText {
  std::vector<LaidGlyph> glyphs;  // line by line, each in visual order from left to right
  // How many lines the text has.
  int lines = 0;
  // The filled box, relative to the drawing point: left/top inclusive, width x height.
  double left = 0, top = 0, width = 0, height = 0;
};

}  // namespace Oculomata
