// Drawing primitives read back pixel by pixel.
#include <GL/gl.h>
#include <cmath>

#include "canvas_fixture.h"
#include "core/exception.h"
#include "core/rectangle.h"

using namespace Oculomata;
using CanvasTest::RGB;

using DrawTest = CanvasFixture;

TEST_F(DrawTest, RectFillsItsInclusiveEdges) {
  struct Case {
    double l, t, r, b;
    int x0, y0, x1, y1;
  } cases[] = {
      {10, 10, 10, 10, 10, 10, 10, 10},   // one pixel
      {10, 20, 29, 49, 10, 20, 29, 49},   // 20 x 30
      {0, 0, 1023, 0, 0, 0, 1023, 0},     // a whole row at the edge
      {1020, 760, 1023, 767, 1020, 760, 1023, 767},
  };
  for (const Case& c : cases) {
    canvas->clear(Color::black, Canvas::BACK);
    Rectangle r;
    r.set(c.l, c.t, c.r, c.b);
    canvas->rect(r, Color::white);
    auto s = back();
    int x0, y0, x1, y1;
    ASSERT_TRUE(s.bounds(black, x0, y0, x1, y1));
    EXPECT_EQ(x0, c.x0);
    EXPECT_EQ(y0, c.y0);
    EXPECT_EQ(x1, c.x1);
    EXPECT_EQ(y1, c.y1);
    // Bounds alone would accept a rectangle with holes, so the area is counted too: edges 10 to 29
    // and 20 to 49 must give 20 * 30 = 600 lit pixels.
    EXPECT_EQ(s.countNot(black, 0, 0, 1023, 767), (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1));
    EXPECT_EQ(s.at(c.x0, c.y0), white);
  }
}

TEST_F(DrawTest, RectangleDrawUsesItsOwnColourOnTheDefaultCanvas) {
  Rectangle r(5, 5);
  r.centering(100, 100).setColor(Color::red);
  r.draw();
  r.shift(20, 0);
  r.draw(Color::green);
  auto s = back();
  EXPECT_EQ(s.at(98, 98), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(118, 102), (RGB{0, 255, 0}));
  // A 5 x 5 rectangle centred on 100 covers 98 to 102, and the shifted one covers 118 to 122
  // across. They do not overlap, so 25 + 25 pixels are lit.
  EXPECT_EQ(s.countNot(black, 0, 0, 1023, 767), 50);
}

TEST_F(DrawTest, PointsLandOnTheirPixelWithTheirColours) {
  canvas->pix(5, 7, Color::white);
  canvas->pix(Point(6, 7), Color::red);
  double xs[3] = {100, 101, 102}, ys[3] = {200, 201, 202};
  Color cs[3] = {Color::red, Color::green, Color::blue};
  canvas->pix(3, xs, ys, cs);
  double xs2[2] = {300, 310}, ys2[2] = {10, 10};
  canvas->pix(2, xs2, ys2, Color::yellow);
  Point ps[2] = {Point(400, 400), Point(401, 401)};
  canvas->pix(2, ps, cs);
  auto s = back();
  EXPECT_EQ(s.at(5, 7), white);
  EXPECT_EQ(s.at(6, 7), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(100, 200), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(101, 201), (RGB{0, 255, 0}));
  EXPECT_EQ(s.at(102, 202), (RGB{0, 0, 255}));
  EXPECT_EQ(s.at(300, 10), (RGB{255, 255, 0}));
  EXPECT_EQ(s.at(310, 10), (RGB{255, 255, 0}));
  EXPECT_EQ(s.at(400, 400), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(401, 401), (RGB{0, 255, 0}));
  // The calls above draw 1 + 1 + 3 + 2 + 2 points; a total of 9 shows that none strayed or fell on
  // another.
  EXPECT_EQ(s.countNot(black, 0, 0, 1023, 767), 9);
}

TEST_F(DrawTest, LinesRunAlongTheirRowOrColumn) {
  canvas->line(10, 100, 20, 100, Color::white);
  canvas->line(Point(50, 10), Point(50, 30), Color::white);
  auto s = back();
  // The loops stop short of the end points, because GL's rule for line segments normally leaves
  // the final pixel undrawn. Columns 10 to 19 and rows 10 to 29 are certain.
  for (int x = 10; x < 20; ++x) EXPECT_EQ(s.at(x, 100), white) << x;
  for (int y = 10; y < 30; ++y) EXPECT_EQ(s.at(50, y), white) << y;
  EXPECT_EQ(s.countNot(black, 0, 99, 1023, 99), 0);
  EXPECT_EQ(s.countNot(black, 0, 101, 49, 101), 0);
}

TEST_F(DrawTest, BlendingUsesSourceAlpha) {
  canvas->clear(Color::white, Canvas::BACK);
  Rectangle r;
  r.set(0, 0, 9, 9);
  canvas->rect(r, Color(0.0, 0.0, 0.0, 0.5));
  auto s = back();
  RGB p = s.at(5, 5);
  // Half of 255 is 127.5, which a renderer may round either way, hence the tolerance of one level.
  EXPECT_NEAR(p.r, 128, 1);
  EXPECT_EQ(s.at(10, 10), white);
}

TEST_F(DrawTest, OvalCoversItsWidthAndOneRowMoreThanItsHeight) {
  struct Case {
    double l, t, r, b;
  } cases[] = {{100, 100, 109, 109}, {200, 50, 203, 53}, {300, 300, 399, 349}, {0, 400, 599, 499}};
  for (const Case& c : cases) {
    canvas->clear(Color::black, Canvas::BACK);
    Rectangle r;
    r.set(c.l, c.t, c.r, c.b);
    canvas->oval(r, Color::white);
    auto s = back();
    int x0, y0, x1, y1;
    ASSERT_TRUE(s.bounds(black, x0, y0, x1, y1)) << c.l;
    EXPECT_EQ(x0, c.l);
    EXPECT_EQ(x1, c.r);
    EXPECT_EQ(y0, c.t);
    // The extra row lies at the bottom: edges 50 to 53 light rows 50 to 54, while the columns keep
    // to the rectangle.
    EXPECT_EQ(y1, c.b + 1);
    // A filled disc: its centre row is full, its corners are empty.
    const int cy = static_cast<int>((c.t + c.b + 1) / 2);
    EXPECT_EQ(s.countNot(black, x0, cy, x1, cy), x1 - x0 + 1);
    // A disc only a few pixels wide can fill its corner pixels, so the 4 x 4 case skips this
    // check.
    if (c.r - c.l >= 9) {
      EXPECT_EQ(s.at(x0, y0), black);
      EXPECT_EQ(s.at(x1, y1), black);
    }
  }
}

TEST_F(DrawTest, OvalLeavesColourAndMatrixAsItFoundThem) {
  // The red and blue parts differ from those of the colour passed to the oval, so a leaked colour
  // would show in either.
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  GLfloat before[16], after[16], colour[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  Rectangle r;
  r.set(10, 10, 50, 50);
  canvas->oval(r, Color::red);
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
  EXPECT_FLOAT_EQ(colour[0], 0.25f);
  EXPECT_FLOAT_EQ(colour[2], 0.75f);
}

// Each level's list is swapped for a quarter strip of the unit square, so the strip's
// position shows which level an oval chose.
TEST_F(DrawTest, OvalChoosesItsLevelByWidthAlone) {
  // These lists are static and shared with the other tests, so the real ones are kept to be put
  // back at the end.
  unsigned int saved[4];
  for (int i = 0; i < 4; ++i) saved[i] = Canvas::fillOvalPrimitives[i];
  const GLuint probes = glGenLists(4);
  for (int i = 0; i < 4; ++i) {
    glNewList(probes + i, GL_COMPILE);
    // Level i fills the unit square from 0.25 * i to 0.25 * i + 0.25, so level 2 lights only the
    // third quarter of the oval's width.
    glRectf(0.25f * i, 0.0f, 0.25f * i + 0.25f, 1.0f);
    glEndList();
    Canvas::fillOvalPrimitives[i] = probes + i;
  }
  struct Case {
    double width;
    int level;
  } cases[] = {{7, 0}, {7.9, 0}, {8, 1}, {10, 1}, {63, 1}, {64, 2}, {511, 2}, {512, 3}, {1000, 3}};
  // The widths sit on both sides of the steps at 8, 64 and 512: 7.9 still takes level 0 and 8
  // already takes level 1. The height stays fixed while the level changes.
  for (const Case& c : cases) {
    canvas->clear(Color::black, Canvas::BACK);
    Rectangle r;
    r.set(0, 100, c.width - 1, 140);  // width = c.width
    canvas->oval(r, Color::white);
    auto s = back();
    int x0, y0, x1, y1;
    ASSERT_TRUE(s.bounds(black, x0, y0, x1, y1)) << c.width;
    // The strip may start between two pixels, so the quotient is rounded. At width 10 a quarter is
    // 2.5, and a first lit column of 2 or 3 gives 0.8 or 1.2, both level 1.
    const int level = static_cast<int>(x0 / (c.width / 4.0) + 0.5);
    EXPECT_EQ(level, c.level) << "width " << c.width;
  }
  // The real lists go back before the probes are deleted, so the shared array never holds a
  // deleted name.
  for (int i = 0; i < 4; ++i) Canvas::fillOvalPrimitives[i] = saved[i];
  glDeleteLists(probes, 4);
}

TEST_F(DrawTest, OvalListsHaveTheirVertexCounts) {
  // Feedback mode reports each level's polygon as a fan of triangles: vertices - 2,
  // the closing vertex included.
  const int expected[4] = {24, 34, 47, 65};
  for (int level = 0; level < 4; ++level) {
    // The filled and the outline lists must both come back as polygons with the same triangle
    // counts.
    for (unsigned int* lists : {Canvas::fillOvalPrimitives, Canvas::drawOvalPrimitives}) {
      GLfloat buffer[2048];
      // GL needs the feedback buffer set before it enters feedback mode; from then on drawing
      // writes values here instead of pixels.
      glFeedbackBuffer(2048, GL_2D, buffer);
      glRenderMode(GL_FEEDBACK);
      glPushMatrix();
      glScalef(100, 100, 1);
      glCallList(lists[level]);
      glPopMatrix();
      // Leaving feedback mode returns the number of values written, or a negative number if the
      // buffer overflowed. In that case the loop below does not run and the count of 0 fails the
      // test.
      const int n = glRenderMode(GL_RENDER);
      int triangles = 0;
      // A record holds its token, its vertex count and then x and y for each vertex, so a triangle
      // takes 2 + 2 * 3 = 8 values. The step reads the count from the record itself.
      for (int i = 0; i < n; i += 2 + 2 * static_cast<int>(buffer[i + 1])) {
        ASSERT_EQ(buffer[i], GL_POLYGON_TOKEN);
        ++triangles;
      }
      EXPECT_EQ(triangles, expected[level]) << "level " << level;
    }
  }
}

TEST_F(DrawTest, ClearReachesItsTargetsAndEndsOnTheBackBuffer) {
  auto drawBuffer = [] {
    GLint b = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &b);
    return b;
  };
  auto clearColour = [] {
    GLfloat c[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    return RGB{int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f)};
  };
  // The read buffer returns to GL_BACK after each look, since later calls to back() depend on it.
  auto readFrom = [&](GLenum buffer) {
    glReadBuffer(buffer);
    auto s = back();
    glReadBuffer(GL_BACK);
    return s.at(500, 500);
  };
  const RGB red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};

  // Both buffers start black, so the next clear shows whether it touched the front one.
  canvas->clear(Color::black, Canvas::BOTH);
  canvas->clear(Color::red, Canvas::BACK);
  EXPECT_EQ(readFrom(GL_BACK), red);
  EXPECT_EQ(readFrom(GL_FRONT), black);
  EXPECT_EQ(drawBuffer(), GL_BACK);

  canvas->clear(Color::green, Canvas::FRONT);
  EXPECT_EQ(readFrom(GL_FRONT), green);
  EXPECT_EQ(readFrom(GL_BACK), red);
  EXPECT_EQ(drawBuffer(), GL_BACK);

  canvas->clear(Color::blue, Canvas::BOTH);
  EXPECT_EQ(readFrom(GL_FRONT), blue);
  EXPECT_EQ(readFrom(GL_BACK), blue);
  EXPECT_EQ(drawBuffer(), GL_BACK);

  // An unknown target clears nothing but still sets the clear colour and the buffer.
  glDrawBuffer(GL_FRONT);
  // The draw buffer was moved to the front just before, so finding GL_BACK afterwards proves that
  // this call set it.
  canvas->clear(Color::white, static_cast<Canvas::TargetSurface>(3));
  EXPECT_EQ(readFrom(GL_FRONT), blue);
  EXPECT_EQ(readFrom(GL_BACK), blue);
  EXPECT_EQ(drawBuffer(), GL_BACK);
  EXPECT_EQ(clearColour(), white);

  // clear(TargetSurface) uses the canvas's clear colour.
  canvas->setClearColor(Color::green);
  canvas->clear(Canvas::BACK);
  EXPECT_EQ(readFrom(GL_BACK), green);
  // The canvas is shared by the suite, so its own clear colour is put back.
  canvas->setClearColor(Color::black);
}

TEST_F(DrawTest, CopyMovesPixelsUprightAndCanFillTheSource) {
  // A 10 x 5 source with a distinct top row and left column.
  Rectangle src;
  src.set(10, 10, 19, 14);
  canvas->rect(src, Color::blue);
  Rectangle top;
  top.set(10, 10, 19, 10);
  canvas->rect(top, Color::red);
  Rectangle left;
  left.set(10, 11, 10, 14);
  // The green column starts one row down to leave the corner red. The corner then tells an upright
  // copy from one turned upside down.
  canvas->rect(left, Color::green);

  Rectangle dst;
  dst.set(100, 200, 109, 204);
  canvas->copy(src, dst, false, Color::white);
  auto s = back();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(s.at(100 + x, 200 + y), s.at(10 + x, 10 + y)) << x << "," << y;
  // 50 source pixels and 50 copied ones: nothing else was touched.
  EXPECT_EQ(s.countNot(black, 0, 0, 1023, 767), 100);

  Rectangle dst2;
  dst2.set(300, 300, 309, 304);
  canvas->copy(src, dst2, true, Color::white);
  s = back();
  // The copy still has the old colours although the source is now white, so the pixels were taken
  // before the fill. An upside-down copy would put green here.
  EXPECT_EQ(s.at(300, 300), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(300, 304), (RGB{0, 255, 0}));
  EXPECT_EQ(s.countNot(white, 10, 10, 19, 14), 0);
}

TEST_F(DrawTest, ProgressBarIsDrawnOnTheVisibleBufferAndCapped) {
  // With the default bar the last filled column is the capped ratio times 102, so 0.5 gives 51 and
  // 2.0 gives the same 102 as 1.0.
  struct Case {
    double ratio;
    int lastFilledColumn;  // -1: background only
  } cases[] = {{0.0, -1}, {-1.0, -1}, {0.5, 51}, {1.0, 102}, {2.0, 102},
               {std::nan(""), -1}, {HUGE_VAL, 102}, {-HUGE_VAL, -1}};  // NaN: no fill
  const RGB blue{0, 0, 255};
  // 0.25 grey: the renderer may round 63.75 either way.
  auto isGrey = [](RGB p) { return p.r == p.g && p.g == p.b && (p.r == 63 || p.r == 64); };
  for (const Case& c : cases) {
    canvas->clear(Color::black, Canvas::BOTH);
    canvas->progressbar(c.ratio);
    GLint b = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &b);
    EXPECT_EQ(b, GL_BACK);
    auto s = CanvasTest::readScreen();
    ASSERT_EQ(s.width(), 1024);
    for (int x = 0; x <= 103; ++x) {
      // Rows 0 and 11 are the first and last of the bar; row 12 below it must stay black.
      for (int y : {0, 11}) {
        if (x <= c.lastFilledColumn) {
          EXPECT_EQ(s.at(x, y), blue) << "ratio " << c.ratio << " column " << x;
        } else if (x <= 101) {
          // The background ends at column 101, one short of where a full bar's fill ends, so
          // column 102 is blue at ratio 1 and black at lower ratios.
          EXPECT_TRUE(isGrey(s.at(x, y))) << "ratio " << c.ratio << " column " << x;
        } else {
          EXPECT_EQ(s.at(x, y), black) << "ratio " << c.ratio << " column " << x;
        }
      }
      EXPECT_EQ(s.at(x, 12), black);
    }
  }
}

TEST_F(DrawTest, ProgressBarLeavesTheShownFrameAroundIt) {
  canvas->clear(Color::red, Canvas::BACK);
  // The swap makes red the shown frame. With green then in the back buffer, the two can be told
  // apart below.
  canvas->flip(1);
  canvas->clear(Color::green, Canvas::BACK);  // the next frame, being drawn
  canvas->progressbar(0.5);
  auto s = CanvasTest::readScreen();
  EXPECT_EQ(s.at(0, 0), (RGB{0, 0, 255}));
  EXPECT_EQ(s.at(500, 500), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(102, 0), (RGB{255, 0, 0}));
  EXPECT_EQ(back().at(500, 500), (RGB{0, 255, 0}));  // the back buffer is untouched
  canvas->progressbar(0.75);                           // again, without a swap between
  s = CanvasTest::readScreen();
  // Column 70 is filled at 0.75, where the fill reaches about 76, but not at 0.5, where it stopped
  // at 51. This shows that the second call really drew.
  EXPECT_EQ(s.at(70, 5), (RGB{0, 0, 255}));
  EXPECT_EQ(s.at(500, 500), (RGB{255, 0, 0}));
}

TEST_F(DrawTest, ProgressBarTakesItsRectangleAndColours) {
  Rectangle r;
  r.set(200, 100, 299, 109);
  // This form only stores the rectangle and the two colours; the call with a ratio draws with them
  // after the clear.
  canvas->progressbar(r, Color::red, Color::green);
  canvas->clear(Color::black, Canvas::BOTH);
  canvas->progressbar(0.25);
  auto s = CanvasTest::readScreen();
  EXPECT_EQ(s.at(200, 100), (RGB{255, 0, 0}));
  // The fill ends at 200 + 0.25 * 100 = 225, that column included, and the background takes over
  // at 226.
  EXPECT_EQ(s.at(225, 109), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(226, 109), (RGB{0, 255, 0}));
  EXPECT_EQ(s.at(299, 105), (RGB{0, 255, 0}));
  EXPECT_EQ(s.at(300, 105), black);
  EXPECT_THROW(canvas->progressbar(10, 10, 10, 20, Color::red, Color::green), Exception);
  Rectangle defaults;
  defaults.set(102.0, 12.0);
  // The canvas keeps these settings between tests, so the 102 x 12 bar and its colours are
  // restored for tests that expect the defaults.
  canvas->progressbar(defaults, Color::blue, Color(0.25, 0.25, 0.25));
}
