// Text drawn by msg is pixel for pixel what the bitmap font's display lists draw at the
// same raster position (glBitmap), over a background that shows blending, at the edges,
// under a program's own transform and viewport; and the lists still draw their glyphs.
#include <GL/gl.h>

#include <cmath>
#include <string>

#include "canvas_fixture.h"

using namespace Oculomata;
using CanvasTest::RGB;

namespace {

// msg as the lists draw it: each glyph's list at the raster position.
void listsMsg(const char* text, double x, double y, const Color& c) {
  glPushMatrix();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // The colour must be set before the raster position: glRasterPos stores the current colour with
  // the position, and glBitmap draws in that stored colour.
  glColor4f(static_cast<GLfloat>(c.r), static_cast<GLfloat>(c.g), static_cast<GLfloat>(c.b),
            static_cast<GLfloat>(c.a));
  // Truncated as msg does it, so (500.7, 390.2) becomes (500, 390). A position outside the view is
  // marked invalid by GL, and the bitmaps that follow draw nothing.
  glRasterPos2d(std::trunc(x), std::trunc(y));
  // Read as unsigned so that codes from 128 up are skipped instead of becoming negative indexes.
  // Each list moves the raster position on to where the next glyph starts.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 128) glCallList(Canvas::font_minimum[*p]);
  glPopAttrib();
  glPopMatrix();
}

// A background of four colours, so blended text differs from opaque text everywhere.
void background(Canvas& canvas) {
  // The two rectangles below cover the top-left and bottom-right quarters; the cleared colour
  // stays visible in the other two.
  canvas.clear(Color(0.25, 0.5, 0.75), Canvas::BACK);
  canvas.rect(Rectangle(0, 0, 511, 383), Color(1.0, 0.0, 0.5));
  canvas.rect(Rectangle(512, 384, 1023, 767), Color(0.0, 1.0, 0.25));
}

// Counts every differing pixel but records only the first in reading order. The outputs stay
// untouched when the snapshots are equal. Both must have the same size, as only the first one's is
// consulted.
int differing(const CanvasTest::Snapshot& a, const CanvasTest::Snapshot& b, int& firstX, int& firstY) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.at(x, y) == b.at(x, y)) && n++ == 0) {
        firstX = x;
        firstY = y;
      }
  return n;
}

// Starts at 1 because a zero code would end the string early in listsMsg.
std::string allCodes() {
  std::string s;
  for (int c = 1; c < 128; ++c) s += static_cast<char>(c);
  return s;
}
}  // namespace

using TextListsTest = CanvasFixture;

// Draws each case twice on the same background and under the same GL state, once with msg and once
// with the lists, and requires identical pixels.
TEST_F(TextListsTest, MsgDrawsWhatTheGlyphListsDraw) {
  const std::string every = allCodes();
  struct Case {
    const char* name;
    std::string text;
    double x, y;
    Color colour;
    void (*state)();  // the program's own GL state before the text, or null
  } cases[] = {
      {"opaque", "Path-length Ratio", 30, 30, Color::white, nullptr},
      {"half opacity", "Green luminance 0.05", 30, 80, Color(1.0, 1.0, 1.0, 0.5), nullptr},
      {"coloured, fractional position", "gjpqy, MW", 500.7, 390.2, Color(0.2, 0.9, 0.4, 0.3), nullptr},
      {"every code", every, 2, 500, Color(1.0, 1.0, 0.0, 0.75), nullptr},
      {"past the right edge", "right edge", 990, 300, Color::white, nullptr},
      {"above the top", "top", 100, 3, Color::white, nullptr},
      {"bottom row", "bottom", 100, 767, Color::white, nullptr},
      {"left of the canvas: raster position invalid", "gone", -1, 300, Color::white, nullptr},
      {"below the canvas: raster position invalid", "gone", 100, 768, Color::white, nullptr},
      {"moved and scaled", "moved", 50, 60, Color::red,
       [] {
         // GL applies the scale first: x goes from 50 to 50 * 2 + 100.5 = 200.5 and y from 60 to
         // 60 * 1.5 + 40.25 = 130.25. Only the position moves, since glBitmap does not scale its
         // glyphs.
         glTranslated(100.5, 40.25, 0);
         glScaled(2.0, 1.5, 1.0);
       }},
      {"own viewport", "viewport", 10, 20, Color::cyan, [] { glViewport(200, 100, 300, 200); }},
      {"no blending, alpha 0", "unblended", 300, 600, Color(1.0, 0.5, 0.0, 0.0), [] { glDisable(GL_BLEND); }},
      {"culling and outline polygons", "polygons", 300, 650, Color::white,
       [] {
         // These settings would discard or outline polygons but do not affect glBitmap, so msg
         // must show its text whatever it draws with.
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT_AND_BACK);
         glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
       }},
  };
  for (const Case& c : cases) {
    CanvasTest::Snapshot drawn(0, 0), reference(0, 0);
    for (int way = 0; way < 2; ++way) {
      background(*canvas);
      // The case's state is set after both pushes and undone by the pops, so it reaches neither
      // the second pass nor the next case.
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      glPushMatrix();
      if (c.state) c.state();
      if (way == 0) {
        canvas->msg(c.text, c.x, c.y, c.colour);
      } else {
        listsMsg(c.text.c_str(), c.x, c.y, c.colour);
      }
      glPopMatrix();
      glPopAttrib();
      (way == 0 ? drawn : reference) = back();
    }
    int x = -1, y = -1;
    const int n = differing(drawn, reference, x, y);
    EXPECT_EQ(n, 0) << c.name << ": first at " << x << "," << y;
    if (n) {
      // Looked up only after a difference was found; otherwise x and y are still -1.
      const RGB d = drawn.at(x, y), r = reference.at(x, y);
      ADD_FAILURE() << d.r << " " << d.g << " " << d.b << " vs " << r.r << " " << r.g << " " << r.b;
    }
  }
}

TEST_F(TextListsTest, MsgLeavesTheStateItFound) {
  // Every value set here differs from the usual one, so a msg that resets state to defaults
  // instead of restoring it is caught.
  glViewport(10, 20, 500, 400);
  glMatrixMode(GL_TEXTURE);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  glRasterPos2i(7, 9);
  GLint viewport[4], mode = 0;
  GLfloat raster[4], colour[4], projection[16], modelview[16];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  canvas->msg("state", 40, 50, Color::white);
  GLint viewport2[4];
  GLfloat raster2[4], colour2[4], projection2[16], modelview2[16];
  glGetIntegerv(GL_VIEWPORT, viewport2);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster2);
  glGetFloatv(GL_CURRENT_COLOR, colour2);
  glGetFloatv(GL_PROJECTION_MATRIX, projection2);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview2);
  // The state after msg has been captured, so the matrix mode and the full viewport can return
  // before the checks.
  glMatrixMode(GL_MODELVIEW);
  glViewport(0, 0, canvas->getWidth(), canvas->getHeight());
  // The viewport and colour are compared with the values set above; the raster position and
  // matrices with what was read before msg.
  viewport[0] = 10, viewport[1] = 20, viewport[2] = 500, viewport[3] = 400;
  colour[0] = 0.1f, colour[1] = 0.2f, colour[2] = 0.3f, colour[3] = 0.4f;
  EXPECT_EQ(mode, GL_TEXTURE);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(viewport[i], viewport2[i]) << i;
    EXPECT_EQ(raster[i], raster2[i]) << i;
    EXPECT_FLOAT_EQ(colour[i], colour2[i]) << i;
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(projection[i], projection2[i]) << i;
    EXPECT_EQ(modelview[i], modelview2[i]) << i;
  }
}

TEST_F(TextListsTest, GlyphListsStillDrawTheirGlyphs) {
  canvas->clear(Color::black, Canvas::BACK);
  glColor4f(1, 1, 1, 1);
  // Set once for both glyphs: 'A' lands at 57 only if the list of '0' advances by its 6 columns
  // plus 1.
  glRasterPos2i(50, 60);
  glCallList(Canvas::font_minimum['0']);
  glCallList(Canvas::font_minimum['A']);
  const auto s = back();
  // '0' is 78 CC DC EC CC 78 00 from its top row (54) down; 'A' starts 7 pixels right.
  const unsigned char zero[7] = {0x78, 0xCC, 0xDC, 0xEC, 0xCC, 0x78, 0x00};
  const unsigned char a[7] = {0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
  for (int r = 0; r < 7; ++r)
    for (int b = 0; b < 6; ++b) {
      // 0x80 >> b picks column b from the left: 0x78 lights columns 1 to 4, and 0xCC lights 0, 1,
      // 4 and 5. Unlit pixels are checked as well.
      EXPECT_EQ(s.at(50 + b, 54 + r) == white, (zero[r] & (0x80 >> b)) != 0) << "0 " << b << "," << r;
      EXPECT_EQ(s.at(57 + b, 54 + r) == white, (a[r] & (0x80 >> b)) != 0) << "A " << b << "," << r;
    }
}
