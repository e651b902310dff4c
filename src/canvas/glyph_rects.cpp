#include "canvas/glyph_rects.h"

#include <cmath>

#include "canvas/font_minimum_glyphs.h"
#include "canvas/window_space.h"
#include "platform_gl.h"

namespace Oculomata {
namespace GlyphRects {

namespace {
// A rectangle of set pixels in a glyph: columns x0..x1 - 1, rows y0..y1 - 1 counted from
// the bottom row up.
struct Rect {
  signed char x0, y0, x1, y1;
};

// At most four runs in a row of eight pixels, seven rows.
const int kMaxRects = 28;

// Built with the font; read by drawText. Main thread only.
Rect rects[128][kMaxRects];
int rectCount[128] = {};
int advance[128] = {};
// One white texel in the context the font was last built in (see drawText).
GLuint whiteTexture = 0;

// Runs of set bits among the first width bits of a row (bit 7 leftmost).
int rowRuns(unsigned char bits, int width, int runs[4][2]) {
  int n = 0;
  for (int x = 0; x < width && x < 8;) {
    if (!(bits & (0x80 >> x))) {
      ++x;
      continue;
    }
    int end = x;
    while (end < width && end < 8 && (bits & (0x80 >> end))) ++end;
    runs[n][0] = x;
    runs[n][1] = end;
    ++n;
    x = end;
  }
  return n;
}
}  // namespace

void build(int rows) {
  using FontMinimum::font_minimum_GEN;
  using FontMinimum::font_minimum_proportion;
  if (rows < 0) rows = 0;
  if (rows > 7) rows = 7;
  for (int c = 0; c < 128; ++c) {
    const int width = font_minimum_proportion[c];
    advance[c] = width + 1;
    int n = 0;
    // From the bottom row up; a run equal to one that ended on the row below extends it.
    for (int y = 0; y < rows; ++y) {
      int runs[4][2];
      const int count = rowRuns(font_minimum_GEN[7 * c + (rows - 1 - y)], width, runs);
      for (int i = 0; i < count; ++i) {
        bool extended = false;
        for (int k = 0; k < n && !extended; ++k) {
          Rect& r = rects[c][k];
          if (r.y1 == y && r.x0 == runs[i][0] && r.x1 == runs[i][1]) {
            r.y1 = static_cast<signed char>(y + 1);
            extended = true;
          }
        }
        if (!extended && n < kMaxRects)
          rects[c][n++] = Rect{static_cast<signed char>(runs[i][0]), static_cast<signed char>(y),
                               static_cast<signed char>(runs[i][1]), static_cast<signed char>(y + 1)};
      }
    }
    rectCount[c] = n;
  }
  const GLubyte white[4] = {255, 255, 255, 255};
  glPushAttrib(GL_TEXTURE_BIT);
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glPopAttrib();
}

void drawText(const unsigned char* text, int width, int height) {
  if (!text || !*text) return;
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (!valid) return;
  GLfloat position[4], color[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  glGetFloatv(GL_CURRENT_RASTER_COLOR, color);

  // Window coordinates, as glBitmap places its pixels: not clipped by the viewport,
  // not lit, not culled, filled, in the raster position's colour.
  const WindowSpace window(width, height);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_STIPPLE);
  glDisable(GL_POLYGON_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // The colour modulated by one white texel: a software renderer fills small untextured
  // quads on a path that rounds colours to 8 bits otherwise than glBitmap does (127.5
  // becomes 127 there, 128 here and in glBitmap).
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexCoord2f(0.5f, 0.5f);
  glColor4fv(color);

  int x = static_cast<int>(std::floor(position[0]));
  const int y = static_cast<int>(std::floor(position[1]));
  glBegin(GL_QUADS);
  for (const unsigned char* p = text; *p; ++p) {
    if (*p >= 128) continue;  // no glyph
    const Rect* r = rects[*p];
    for (int i = 0, n = rectCount[*p]; i < n; ++i) {
      const int x0 = x + r[i].x0, x1 = x + r[i].x1, y0 = y + r[i].y0, y1 = y + r[i].y1;
      glVertex2i(x0, y0);
      glVertex2i(x1, y0);
      glVertex2i(x1, y1);
      glVertex2i(x0, y1);
    }
    x += advance[*p];
  }
  glEnd();
}

}  // namespace GlyphRects
}  // namespace Oculomata
