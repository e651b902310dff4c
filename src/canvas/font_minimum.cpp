// The small proportional bitmap font for free text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "canvas/canvas.h"
#include "canvas/font_minimum_glyphs.h"
#include "canvas/glyph_rects.h"
#include "canvas/gl_color.h"
#include "platform_gl.h"

namespace Oculomata {

// Compiles a display list for each 7-bit code from the glyph table, and draws strings at a given
// position. setfontMinimum needs a current GL context and also prepares the rectangles msg draws
// with, from the same row count.
unsigned int Canvas::font_minimum[128] = {};
int Canvas::font_minimum_height = 8;

void Canvas::setfontMinimum() {
  using FontMinimum::font_minimum_GEN;
  using FontMinimum::font_minimum_proportion;
  const GLuint base = glGenLists(128);
  font_minimum[0] = base;
  if (base == 0) {
    std::fputs("Can't generate fonts.\n", stdout);
    std::fflush(stdout);
    std::abort();
  }
  // Glyph rows are one byte each with no padding; under the default alignment of 4, GL would read
  // every fourth byte.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The clamp keeps the loop inside the 7 bytes of flipped.
  const int rows = std::clamp(font_minimum_height - 1, 0, 7);
  for (int c = 0; c < 128; ++c) {
    font_minimum[c] = base + c;
    GLubyte flipped[7];
    // glBitmap takes the bottom row first, while the table starts at the top: with 7 rows, r = 0
    // reads row 6.
    for (int r = 0; r < rows; ++r) flipped[r] = font_minimum_GEN[7 * c + (rows - 1 - r)];
    const int w = font_minimum_proportion[c];
    glNewList(base + c, GL_COMPILE);
    // The advance of w + 1 leaves one blank pixel between glyphs.
    glBitmap(w, rows, 0, 0, static_cast<GLfloat>(w + 1), 0, flipped);
    glEndList();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GlyphRects::build(rows);
}

void Canvas::msg(const char* text, double x, double y, Color c) const {
  glPushMatrix();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glColor(c);
  glRasterPos2d(std::trunc(x), std::trunc(y));
  // The glyphs of font_minimum's lists, as one batch of rectangles; codes 128 to 255 have
  // no glyph and are skipped.
  GlyphRects::drawText(reinterpret_cast<const unsigned char*>(text), width_, height_);
  glPopAttrib();
  glPopMatrix();
}

void Canvas::msg(const std::string& text, double x, double y, Color c) const { msg(text.c_str(), x, y, c); }

}  // namespace Oculomata
