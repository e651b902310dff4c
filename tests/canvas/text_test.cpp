// The segment font, the bitmap font and the frame-rate readout, read back exactly.
#include <GL/gl.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "canvas/font_minimum_glyphs.h"
#include "canvas_fixture.h"

using namespace Oculomata;
using CanvasTest::RGB;

namespace {
using Pixels = std::set<std::pair<int, int>>;

// The pixels a segment glyph covers with its origin at (ox, oy): each segment runs from
// its first end (included) to its last (excluded), as the renderer draws line segments;
// a glyph without segments is the single point (8, 0).
void addSegmentGlyph(Pixels& out, int mask, int ox, int oy) {
  // Scaled segments: (x1, y1, x2, y2).
  const int seg[7][4] = {{1, -16, 8, -16}, {0, -15, 0, -8}, {8, -15, 8, -8}, {1, -8, 8, -8},
                         {0, -7, 0, 0},    {8, -7, 8, 0},    {1, 0, 8, 0}};
  // In "0.5" the point has the cell at 112, so its single pixel is at x 120 on the text line.
  if (mask == 0) {
    out.insert({ox + 8, oy});
    return;
  }
  // Bit s of the mask switches on seg[s]: 0x24 has bits 2 and 5, the two right-hand verticals that
  // form a 1, and 0x08 is the middle bar alone, a minus.
  for (int s = 0; s < 7; ++s) {
    if (!(mask & (1 << s))) continue;
    const int* g = seg[s];
    // Equal y values mean a horizontal segment. With the end excluded, the top bar from 1 to 8
    // lights x 1 to 7, which is 7 pixels.
    if (g[1] == g[3])
      for (int x = g[0]; x < g[2]; ++x) out.insert({ox + x, oy + g[1]});
    else
      for (int y = g[1]; y < g[3]; ++y) out.insert({ox + g[0], oy + y});
  }
}

// Collects every pixel of the snapshot that is not background, so comparing with the wanted set
// also catches stray pixels far from the text.
Pixels drawn(const CanvasTest::Snapshot& s, RGB bg) {
  Pixels p;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (!(s.at(x, y) == bg)) p.insert({x, y});
  return p;
}

// The pixels of the bitmap glyph c with its bottom-left corner at canvas (x, bottomRow).
void addBitmapGlyph(Pixels& out, unsigned char c, int x, int bottomRow) {
  for (int r = 0; r < 7; ++r) {
    // The table holds 7 bytes per code, top row first, so 'A' (65) starts at byte 455 and its row
    // 0 lands 6 rows above bottomRow.
    const unsigned char bits = FontMinimum::font_minimum_GEN[7 * c + r];
    for (int b = 0; b < 8; ++b)
      if (bits & (0x80 >> b)) out.insert({x + b, bottomRow - 6 + r});
  }
}
}  // namespace

using TextTest = CanvasFixture;

// Cells are 12 pixels apart. Left-aligned text starts at the given x; right-aligned text ends
// there, so the last digit of 123 at x 200 has its cell at 188 and the others at 176 and 164. A
// character without segments, such as the 'e' of 1e-05, still takes a cell and shows its point.
TEST_F(TextTest, VarPlacesDigitsOnTheirCells) {
  const int m1 = 0x24, m2 = 0x5d, m3 = 0x6d, minus = 0x08, m0 = 0x77, m5 = 0x6b;
  struct Case {
    const char* name;
    void (*draw)(Canvas&);
    std::vector<std::pair<int, int>> cells;  // (mask, cell x)
    int line;
  } cases[] = {
      {"123 right", [](Canvas& c) { c.var(123, 200, 50, Color::white, false); }, {{m3, 188}, {m2, 176}, {m1, 164}}, 50},
      {"123 left", [](Canvas& c) { c.var(123, 200, 50, Color::white, true); }, {{m1, 200}, {m2, 212}, {m3, 224}}, 50},
      {"-5", [](Canvas& c) { c.var(-5, 100, 300, Color::white, true); }, {{minus, 100}, {m5, 112}}, 300},
      {"0.5", [](Canvas& c) { c.var(0.5, 100, 300, Color::white, true); }, {{m0, 100}, {0, 112}, {m5, 124}}, 300},
      {"long", [](Canvas& c) { c.var(20L, 500, 600, Color::white, false); }, {{0x5d, 476}, {m0, 488}}, 600},
      {"1e-05", [](Canvas& c) { c.varcheck(0.00001, 10, 700, Color::white, true); },
       {{m1, 10}, {0, 22}, {minus, 34}, {m0, 46}, {m5, 58}}, 700},
  };
  for (const Case& c : cases) {
    canvas->clear(Color::black, Canvas::BACK);
    c.draw(*canvas);
    Pixels want;
    for (auto& cell : c.cells) addSegmentGlyph(want, cell.first, cell.second, c.line);
    EXPECT_EQ(drawn(back(), black), want) << c.name;
  }
}

TEST_F(TextTest, MsgStandsOnItsLineWithTruncatedPosition) {
  // Both coordinates are cut, not rounded: the text starts at (10, 20). 'M' is 8 wide, so 'i'
  // follows at 10 + 8 + 1 = 19.
  canvas->msg("Mi", 10.9, 20.9, Color::white);
  Pixels want;
  addBitmapGlyph(want, 'M', 10, 20);
  addBitmapGlyph(want, 'i', 19, 20);
  EXPECT_EQ(drawn(back(), black), want);
}

TEST_F(TextTest, MsgAdvancesByGlyphWidthPlusOneAndSkipsHighCodes) {
  // The two escaped bytes are above 127. They draw nothing and take no width, so 'W' follows
  // directly after the full stop.
  const std::string text = "g0A.\xC3\xA9W|";
  canvas->msg(text, 300, 400, Color::white);
  Pixels want;
  int x = 300;
  // Unsigned, because a signed char would make the high bytes negative and the comparison with 128
  // would let them through.
  for (unsigned char c : text) {
    if (c >= 128) continue;
    addBitmapGlyph(want, c, x, 400);
    x += FontMinimum::font_minimum_proportion[c] + 1;
  }
  EXPECT_EQ(drawn(back(), black), want);
}

TEST_F(TextTest, TextLeavesColourRasterPositionAndMatrixAlone) {
  // Set before the raster position, which stores the colour current at that moment.
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  glRasterPos2i(33, 44);
  GLfloat colour[4], raster[4], raster2[4], m1[16], m2[16];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  glGetFloatv(GL_MODELVIEW_MATRIX, m1);
  // The empty string is included because it must leave the state alone as well.
  canvas->msg("", 5, 5, Color::red);
  canvas->msg("abc", 5, 5, Color::red);
  canvas->var(42, 100, 100, Color::red, true);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster2);
  glGetFloatv(GL_MODELVIEW_MATRIX, m2);
  // Green alone tells the two colours apart: 0.5 was set here, while the red text uses 0.
  EXPECT_FLOAT_EQ(colour[1], 0.5f);
  EXPECT_FLOAT_EQ(raster[0], raster2[0]);
  EXPECT_FLOAT_EQ(raster[1], raster2[1]);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m1[i], m2[i]);
}

TEST_F(TextTest, EveryPrintableGlyphFitsItsWidthAndRows) {
  for (int c = 0; c < 128; ++c) {
    const int w = FontMinimum::font_minimum_proportion[c];
    // A width of 6 gives 0xFC, the six leftmost columns. Widths of 8 and more take the whole byte,
    // which also avoids a negative shift.
    const unsigned char mask = w >= 8 ? 0xFF : static_cast<unsigned char>(0xFF << (8 - w));
    bool any = false;
    for (int r = 0; r < 7; ++r) {
      const unsigned char bits = FontMinimum::font_minimum_GEN[7 * c + r];
      EXPECT_EQ(bits & ~mask, 0) << "code " << c << " row " << r;
      any = any || bits;
      // Row 6 is the bottom row of a glyph, and only the listed characters with a descender or
      // tail may use it.
      if (r == 6 && bits) {
        EXPECT_NE(std::string("gjpqy,").find(static_cast<char>(c)), std::string::npos) << c;
      }
    }
    // Space and the control codes may be blank, so only codes 33 to 126 must have pixels.
    if (c > 32 && c < 127) {
      EXPECT_TRUE(any) << "code " << c << " has no pixels";
    }
  }
}

TEST_F(TextTest, ReadoutBoxAndItsThreeNumbers) {
  // Two flips are needed so that there is an interval between frames for the third number to show.
  canvas->flip(1);
  canvas->flip(1);  // due one period after the one before
  canvas->initFPS();
  canvas->clear(Color::white, Canvas::BACK);
  canvas->displayFPS();
  auto s = back();
  // A pixel inside the box and clear of the digits gives the actual dark shade; half of 255 is
  // 127.5 and may come out as 127 or 128.
  const RGB half = s.at(925, 2);
  EXPECT_NEAR(half.r, 128, 1);
  // The frame around the box (923..1023, 0..78) stays white.
  for (int x = 923; x <= 1023; ++x) {
    EXPECT_EQ(s.at(x, 0), white) << x;
    EXPECT_EQ(s.at(x, 78), white) << x;
  }
  for (int y = 0; y <= 78; ++y) {
    EXPECT_EQ(s.at(923, y), white) << y;
    EXPECT_EQ(s.at(1023, y), white) << y;
  }
  // Inside: the half-dark box, "0" red on line 21, "0" white on line 43, and the last
  // interval right-aligned on line 65 with its last cell at 1000.
  const int digitMask[10] = {0x77, 0x24, 0x5d, 0x6d, 0x2e, 0x6b, 0x7b, 0x27, 0x7f, 0x2f};
  Pixels red, whiteDigits, third;
  addSegmentGlyph(red, digitMask[0], 1000, 21);
  addSegmentGlyph(whiteDigits, digitMask[0], 1000, 43);
  const int interval = static_cast<int>(canvas->getLastInterval());
  // Guards the layout checked below: at 60 Hz a period is about 16.7 ms, so the whole number has
  // at least two digits.
  ASSERT_GE(interval, 10);
  std::string text = std::to_string(interval);
  int x = 1000;
  // Goes from the last digit leftwards: 16 puts '6' at 1000 and '1' at 988.
  for (auto it = text.rbegin(); it != text.rend(); ++it, x -= 12) addSegmentGlyph(third, digitMask[*it - '0'], x, 65);
  // A failed frame takes precedence and turns the number red; otherwise an interval more than 0.2
  // over the frame duration makes it cyan, and anything else leaves it white.
  const bool late = canvas->lastFailedFrames() > 0;
  const bool close = canvas->getLastInterval() > canvas->getFrameDuration() + 0.2;
  const RGB thirdColour = late ? RGB{255, 0, 0} : close ? RGB{0, 255, 255} : white;
  for (int y = 1; y <= 77; ++y)
    for (int xx = 924; xx <= 1022; ++xx) {
      RGB want = half;
      if (red.count({xx, y})) want = RGB{255, 0, 0};
      if (whiteDigits.count({xx, y})) want = white;
      if (third.count({xx, y})) want = thirdColour;
      // The half-dark box may round 127.5 either way.
      const RGB got = s.at(xx, y);
      // The box may be off by one level but must be a pure grey; digit pixels must match exactly.
      const bool match = want == half ? std::abs(got.r - half.r) <= 1 && got.r == got.g && got.g == got.b
                                      : got == want;
      ASSERT_TRUE(match) << xx << "," << y << " interval " << interval << " got " << got.r << " " << got.g
                         << " " << got.b;
    }
}
