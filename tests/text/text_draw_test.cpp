// Canvas::text read back, pixel for pixel, against the same glyphs rendered and blended
// by the test itself at the positions HarfBuzz gives.
#include <GL/gl.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/display.h"
#include "canvas_fixture.h"
#include "core/exception.h"
#include "text/font.h"
#include "text_reference.h"

using namespace Oculomata;
using TextTest::Reference;
using TextTest::Rgba;

namespace {

class TextDraw : public CanvasFixture {
protected:
  // The black canvas with the given lines composed on it; each line is placed by its own
  // width as the alignment says, baselines one spacing apart from the first.
  CanvasTest::Snapshot expected(const Reference& ref, const std::vector<std::string>& lines, double x, double y,
                                const TextLayout& layout, Rgba c) const {
    // The snapshot starts all black because the tests compare it with a canvas that is black
    // around the text.
    CanvasTest::Snapshot s(canvas->getWidth(), canvas->getHeight());
    for (int yy = 0; yy < s.height(); ++yy)
      for (int xx = 0; xx < s.width(); ++xx) s.at(xx, yy) = black;
    // The height counts a full step between baselines but only ascent and descent around the outer
    // lines. With an ascent of 26, a descent of 6 and a step of 32, two lines are 64 high.
    const double step = ref.lineHeight() * layout.lineSpacing;
    const double height = ref.ascent() + ref.descent() + step * (static_cast<double>(lines.size()) - 1);
    // This is the baseline of the first line for the TOP anchor, and the other anchors replace it.
    // With the same ascent and descent, a single line anchored MIDDLE at y = 300 has its baseline
    // at 300 + 26 - 16 = 310, and anchored BOTTOM at 300 + 26 - 32 = 294, one descent above y.
    double baseline = y + ref.ascent();
    if (layout.anchor == TextLayout::MIDDLE) baseline = y + ref.ascent() - height / 2;
    if (layout.anchor == TextLayout::BASELINE) baseline = y;
    if (layout.anchor == TextLayout::BOTTOM) baseline = y + ref.ascent() - height;
    for (const std::string& line : lines) {
      const double w = ref.width(line);
      // x is the left edge, the centre or the right edge of each line. Every line uses its own
      // width, so centred lines of different lengths start at different places.
      const double start = layout.align == TextLayout::LEFT ? x : layout.align == TextLayout::CENTER ? x - w / 2 : x - w;
      ref.compose(s, line, start, baseline, c);
      baseline += step;
    }
    return s;
  }
};

// One text to draw at a point. The lines are written out by hand rather than taken from the font,
// so a wrong break shows up as a difference instead of being copied into the expected picture.
struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // as they should be broken
  double x, y;
  TextLayout layout;
  Rgba color;
  int tolerance;  // 0 where the blend is exact (opaque white over black)
};

// With the default arguments the text is not wrapped, and baselines are one line height apart.
TextLayout layoutOf(TextLayout::Align a, TextLayout::Anchor n, double wrap = 0, double spacing = 1) {
  TextLayout l;
  l.align = a;
  l.anchor = n;
  l.wrapWidth = wrap;
  l.lineSpacing = spacing;
  return l;
}

TEST_F(TextDraw, MatchesGlyphsComposedAtHarfBuzzPositions) {
  const double size = 27.5;
  Font font(TextTest::kDejaVu, size);
  Reference ref(TextTest::kDejaVu, size);
  const Rgba white{1, 1, 1, 1};
  // The fractional positions check placement between whole pixels, and the negative start checks
  // clipping at the canvas edge. Where a line is wrapped at a space, that space belongs to neither
  // expected line: "one two three" is followed directly by "four five six".
  const std::vector<Case> cases = {
      {"left top, kerning", "AVATAR Wavy To.", {"AVATAR Wavy To."}, 20.3, 40.6, layoutOf(TextLayout::LEFT, TextLayout::TOP), white, 0},
      {"centre middle, ligature", "office affine", {"office affine"}, 512, 300.5, layoutOf(TextLayout::CENTER, TextLayout::MIDDLE), white, 0},
      {"right baseline", "Right, 42!", {"Right, 42!"}, 1000.7, 200, layoutOf(TextLayout::RIGHT, TextLayout::BASELINE), white, 0},
      {"left bottom", "gjpqy descenders", {"gjpqy descenders"}, 10, 760, layoutOf(TextLayout::LEFT, TextLayout::BOTTOM), white, 0},
      {"wrapped at spaces", "one two three four five six", {"one two three", "four five six"}, 100, 100,
       layoutOf(TextLayout::LEFT, TextLayout::TOP, 230), white, 0},
      {"newline, centred, spaced", "first line\nsecond", {"first line", "second"}, 500, 400,
       layoutOf(TextLayout::CENTER, TextLayout::BOTTOM, 0, 1.5), white, 0},
      {"a word wider than the line", "abcdefghijklmnop", {"abcdefghij", "klmnop"}, 50, 50,
       layoutOf(TextLayout::LEFT, TextLayout::TOP, 150), white, 0},
      {"a word broken between kerned pairs", "LTAVATYAWAVA", {"LT", "AV", "AT", "YA", "WA", "VA"}, 50, 300,
       layoutOf(TextLayout::LEFT, TextLayout::TOP, 45), white, 0},
      {"colour with alpha", "Translucent", {"Translucent"}, 300, 500, layoutOf(TextLayout::LEFT, TextLayout::TOP),
       Rgba{1, 0.5, 0.25, 0.6}, 1},
      {"off-screen start", "Clipped start", {"Clipped start"}, -37.4, -9, layoutOf(TextLayout::LEFT, TextLayout::TOP),
       Rgba{0, 1, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing before each case keeps the ink of the last one out of the comparison.
    canvas->clear(Color::black, Canvas::BACK);
    canvas->text(font, c.text, c.x, c.y, Color(c.color.r, c.color.g, c.color.b, c.color.a), c.layout);
    // The number of lines is checked first, because after a wrong break the pixel comparison would
    // only give a confusing difference. As an ASSERT it also ends the test, so later cases do not
    // run.
    ASSERT_EQ(font.glyphs(c.text, c.layout).size(), c.lines.size());
    const CanvasTest::Snapshot want = expected(ref, c.lines, c.x, c.y, c.layout, c.color);
    std::string where;
    EXPECT_EQ(TextTest::differences(back(), want, c.tolerance, where), 0) << where;
  }
}

TEST_F(TextDraw, MeasureIsTheBoxTheTextFills) {
  Font font(TextTest::kDejaVu, 24);
  Reference ref(TextTest::kDejaVu, 24);
  const std::string s = "Measured text";
  const double w = ref.width(s), h = ref.ascent() + ref.descent();
  // left and top are the offsets of the box from the point the text is drawn at, so they are zero
  // or negative here. RIGHT puts the whole width before the point, and BASELINE puts the ascent
  // above it.
  struct {
    TextLayout layout;
    double left, top;
  } cases[] = {
      {layoutOf(TextLayout::LEFT, TextLayout::TOP), 0, 0},
      {layoutOf(TextLayout::CENTER, TextLayout::MIDDLE), -w / 2, -h / 2},
      {layoutOf(TextLayout::RIGHT, TextLayout::BASELINE), -w, -ref.ascent()},
      {layoutOf(TextLayout::LEFT, TextLayout::BOTTOM), 0, -h},
  };
  for (const auto& c : cases) {
    const Rectangle r = font.measure(s, c.layout);
    EXPECT_DOUBLE_EQ(r.left, c.left);
    EXPECT_DOUBLE_EQ(r.top, c.top);
    EXPECT_DOUBLE_EQ(r.getWidth(), w);
    EXPECT_DOUBLE_EQ(r.getHeight(), h);
  }
  // Three lines: two line steps more.
  const Rectangle three = font.measure("a\nbb\nccc", layoutOf(TextLayout::LEFT, TextLayout::TOP, 0, 2));
  // With a spacing of 2, each of the two steps is two line heights, four in all. A line height of
  // 28 would add 112 to the height of one line.
  EXPECT_DOUBLE_EQ(three.getHeight(), h + 2 * 2 * ref.lineHeight());
  // The widest line sets the width of the box, not the sum of the lines or the first of them.
  EXPECT_DOUBLE_EQ(three.getWidth(), ref.width("ccc"));
  // Every pixel drawn lies inside the measured box (drawn at a whole-pixel point).
  canvas->text(font, "Wj\u00c9gy", 200, 200, Color::white);
  const Rectangle box = font.measure("Wj\u00c9gy");
  int x0, y0, x1, y1;
  // The four edges have no values until bounds() fills them in, so the test stops here if nothing
  // was drawn.
  ASSERT_TRUE(back().bounds(black, x0, y0, x1, y1));
  // One pixel of slack is given at the sides, where ink may reach a little past a glyph's advance;
  // above and below there is none.
  EXPECT_GE(x0, 200 + box.left - 1);
  EXPECT_LE(x1, 200 + box.right + 1);
  EXPECT_GE(y0, 200 + box.top);
  EXPECT_LE(y1, 200 + box.bottom);
}

TEST_F(TextDraw, DisplayTextDrawsOnTheDefaultCanvas) {
  Font font(TextTest::kDejaVu, 20);
  Reference ref(TextTest::kDejaVu, 20);
  // No canvas is named in this call. The comparison reads the fixture's canvas, so it matches only
  // if the text went there.
  Display::text(font, "Default canvas", 30, 30, Color::white);
  std::string where;
  EXPECT_EQ(TextTest::differences(back(), expected(ref, {"Default canvas"}, 30, 30, {}, Rgba{1, 1, 1, 1}), 0, where), 0)
      << where;
}

TEST_F(TextDraw, MissingCharactersComeFromAFontThatHasThem) {
  Font font("DejaVu Sans", 32);
  const auto lines = font.glyphs("A\u4e2dB");
  ASSERT_EQ(lines.size(), 1u);
  // One glyph for each character is needed before the three are looked at by position.
  ASSERT_EQ(lines[0].size(), 3u);
  EXPECT_EQ(lines[0][0].fontFile, font.file());
  // The middle glyph must come from another file and have an index other than 0, which is the
  // missing-glyph box in a font. The letters on both sides must still come from the font asked
  // for, so the substitute does not spread to its neighbours.
  EXPECT_NE(lines[0][1].fontFile, font.file());
  EXPECT_NE(lines[0][1].index, 0u);
  EXPECT_EQ(lines[0][2].fontFile, font.file());
  // The CJK glyph is drawn: ink between the two Latin letters' boxes.
  canvas->text(font, "\u4e2d", 100, 100, Color::white);
  EXPECT_GT(back().countNot(black, 100, 100, 140, 140), 50);

  // A character no installed font has: the font's own missing-glyph box, which has ink.
  const auto none = font.glyphs("\U0010FFFD");
  ASSERT_EQ(none.size(), 1u);
  ASSERT_EQ(none[0].size(), 1u);
  // Here index 0 is the right answer, and it must come from the font asked for rather than from
  // one tried in its place.
  EXPECT_EQ(none[0][0].index, 0u);
  EXPECT_EQ(none[0][0].fontFile, font.file());
  canvas->clear(Color::black, Canvas::BACK);
  canvas->text(font, "\U0010FFFD", 300, 100, Color::white);
  EXPECT_GT(back().countNot(black, 290, 90, 340, 150), 20);
}

TEST_F(TextDraw, AtlasGrowsPastItsFirstPageAndStaysCorrect) {
  const double size = 150;
  Font font(TextTest::kDejaVu, size);
  Reference ref(TextTest::kDejaVu, size);
  // These are 62 different characters at a large size, each needing its own place in the atlas, so
  // that one page is not enough.
  std::string all;
  for (char c = 'A'; c <= 'Z'; ++c) all += c;
  for (char c = 'a'; c <= 'z'; ++c) all += c;
  for (char c = '0'; c <= '9'; ++c) all += c;
  canvas->text(font, all, 0, 0, Color::white, layoutOf(TextLayout::LEFT, TextLayout::TOP, 900));
  // Without a second page the drawings below would say nothing about growth.
  EXPECT_GT(font.atlasPages(), 1);
  // Glyphs from the first page and from the last, drawn again.
  for (const std::string s : {"AB", "x9"}) {
    canvas->clear(Color::black, Canvas::BACK);
    // Both strings were rendered in the call above, so this draws them from an atlas that has
    // grown since. Glyphs moved or overwritten by the growth would differ from the reference.
    canvas->text(font, s, 100, 100, Color::white);
    std::string where;
    EXPECT_EQ(TextTest::differences(back(), expected(ref, {s}, 100, 100, {}, Rgba{1, 1, 1, 1}), 0, where), 0)
        << s << ": " << where;
  }
}

TEST_F(TextDraw, LeavesTheGlStateAsItFoundIt) {
  Font font(TextTest::kDejaVu, 18);
  // Blending is turned off and a texture of the test's own is bound, so that drawing which changes
  // either and does not put it back is noticed.
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  struct State {
    // Entries 0 to 7 hold single values, 8 to 11 the four numbers of the viewport and 12 the
    // texture environment mode. The rest are unused.
    GLint ints[16];
    GLfloat color[4];
    GLfloat projection[16], modelview[16];
    GLboolean flags[6];
  };
  auto read = [] {
    // The unused entries must be zero in both snapshots, because the whole array is compared byte
    // by byte.
    State s{};
    const GLenum ints[] = {GL_BLEND_SRC,       GL_BLEND_DST,        GL_TEXTURE_BINDING_2D, GL_MATRIX_MODE,
                           GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,   GL_UNPACK_SKIP_PIXELS,
                           GL_VIEWPORT};
    // The loop stops before GL_VIEWPORT, the ninth name, which returns four values and is read by
    // the call below.
    for (int i = 0; i < 8; ++i) glGetIntegerv(ints[i], &s.ints[i]);
    glGetIntegerv(GL_VIEWPORT, &s.ints[8]);
    glGetFloatv(GL_CURRENT_COLOR, s.color);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    const GLenum flags[] = {GL_BLEND, GL_TEXTURE_2D, GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_DEPTH_TEST, GL_ALPHA_TEST};
    for (int i = 0; i < 6; ++i) s.flags[i] = glIsEnabled(flags[i]);
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    s.ints[12] = env;
    return s;
  };
  const State before = read();
  canvas->text(font, "State kept", 10, 10, Color::white);
  // The second draw needs new glyphs, a character outside the Latin ones and a translucent colour,
  // so the state must also survive a draw that differs from the first.
  canvas->text(font, "State kept again \u4e2d", 10, 50, Color(1, 0, 0, 0.5));
  const State after = read();
  // A failed GL call may leave the state unchanged, so equal snapshots alone would not show it.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(std::memcmp(before.ints, after.ints, sizeof before.ints), 0);
  EXPECT_EQ(std::memcmp(before.color, after.color, sizeof before.color), 0);
  EXPECT_EQ(std::memcmp(before.projection, after.projection, sizeof before.projection), 0);
  EXPECT_EQ(std::memcmp(before.modelview, after.modelview, sizeof before.modelview), 0);
  EXPECT_EQ(std::memcmp(before.flags, after.flags, sizeof before.flags), 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &tex);
  // Leaves blending on with the usual alpha factors, so that what this test turned off does not
  // stay off for later drawing in the same context.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(TextDraw, LayoutsOfOneStringAreCachedLeastRecentlyUsedFirstOut) {
  Font font(TextTest::kDejaVu, 20);
  const std::string s = "wrapped at a width the console tunes";
  const TextLayout kept = layoutOf(TextLayout::LEFT, TextLayout::TOP);
  const Rectangle keptBox = font.measure(s, kept);
  // A new width every frame, measured and drawn, and one layout used throughout.
  for (int i = 0; i < 2000; ++i) {
    // Steps of a quarter are exact in binary, so the widths worked out again below equal the ones
    // used here.
    const TextLayout tuned = layoutOf(TextLayout::LEFT, TextLayout::TOP, 300 + 0.25 * i);
    font.measure(s, tuned);
    if (i % 100 == 0) canvas->text(font, s, 0, 0, Color::white, tuned);
    // Measuring the kept layout in every round makes it the most recently used again. It must
    // therefore survive although far more layouts pass through than the cache holds.
    EXPECT_EQ(font.measure(s, kept).getWidth(), keptBox.getWidth());
    ASSERT_LE(font.cachedLayouts(s).size(), static_cast<size_t>(Font::kLayoutsPerString)) << i;
  }
  const std::vector<TextLayout> held = font.cachedLayouts(s);
  ASSERT_EQ(held.size(), static_cast<size_t>(Font::kLayoutsPerString));
  // The list runs from the most to the least recently used. The kept layout was measured last,
  // just after the tuned one of round 1999, whose width is 799.75.
  EXPECT_EQ(held[0], kept);
  EXPECT_EQ(held[1], layoutOf(TextLayout::LEFT, TextLayout::TOP, 300 + 0.25 * 1999));
  // One place goes to the kept layout and the others to the latest tuned ones. If the limit were
  // 8, the seven tuned layouts would be those of rounds 1993 to 1999, and the last in the list
  // would be 798.25 wide.
  EXPECT_EQ(held.back(), layoutOf(TextLayout::LEFT, TextLayout::TOP, 300 + 0.25 * (2000 - Font::kLayoutsPerString + 1)));
  // A layout dropped long ago is laid out and drawn again as a font that never cached it draws it.
  const TextLayout first = layoutOf(TextLayout::LEFT, TextLayout::TOP, 300);
  canvas->clear(Color::black, Canvas::BACK);
  // The temporary font lasts only for this statement, so its cache starts empty and can't affect
  // the drawing below.
  canvas->text(Font(TextTest::kDejaVu, 20), s, 10, 10, Color::white, first);
  const CanvasTest::Snapshot fresh = back();
  canvas->clear(Color::black, Canvas::BACK);
  canvas->text(font, s, 10, 10, Color::white, first);
  // Using the dropped layout again puts it at the front, ahead of the kept one.
  EXPECT_EQ(font.cachedLayouts(s)[0], first);
  std::string where;
  EXPECT_EQ(TextTest::differences(back(), fresh, 0, where), 0) << where;
  // Two blank canvases would also be equal, so this checks that there was something to compare.
  EXPECT_GT(back().countNot(black, 0, 0, 400, 100), 100);
}

// A copy of DejaVu Sans whose tables all load but the second half of whose glyph outlines
// (the glyf table) is overwritten, in a temporary file removed with it.
class DamagedFont {
public:
  DamagedFont() {
    std::ifstream in(TextTest::kDejaVu, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Font files store numbers with the high byte first, whatever the machine's own order. at()
    // throws if the file is missing or too short, rather than reading past the end.
    auto u16 = [&](size_t at) { return static_cast<size_t>(bytes.at(at) << 8 | bytes.at(at + 1)); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    size_t offset = 0, length = 0;
    // The table count is at byte 4 and the 16-byte table records start at byte 12. A record holds
    // the tag first, the table's offset at byte 8 and its length at byte 12. For the third record,
    // i = 2, the tag is at 44, the offset at 52 and the length at 56.
    for (size_t i = 0, n = u16(4); i < n; ++i)
      if (std::memcmp(&bytes.at(12 + 16 * i), "glyf", 4) == 0) {
        offset = u32(12 + 16 * i + 8);
        length = u32(12 + 16 * i + 12);
      }
    EXPECT_GT(length, 0u);
    // 0x7f7f contours in each damaged glyph: more than any glyph there has room for.
    for (size_t k = offset + length / 2; k < offset + length; ++k) bytes.at(k) = 0x7f;
    // mkstemp writes the name it chose over the X's, so this must be a writable array, and path is
    // set only after the call.
    char name[] = "/tmp/damaged-font-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    path = name;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  ~DamagedFont() { unlink(path.c_str()); }
  std::string path;
};

TEST_F(TextDraw, AGlyphThatCannotBeRenderedFailsEveryDrawAndLeavesTheGlStateAlone) {
  DamagedFont damaged;
  Font font(damaged.path, 24);
  // Glyphs from both halves: the Latin letters' outlines come early in the table, the
  // smiling face's late.
  const std::string s = "Ab \u263a";
  const Rectangle box = font.measure(s);  // laying out needs no outlines
  EXPECT_GT(box.getWidth(), 0);
  auto depths = [] {
    GLint attrib = 0, client = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attrib);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &client);
    // Both stack depths are watched along with the two switches, because a push that misses its
    // pop on the way out of a failed draw shows only in the depth.
    return std::vector<GLint>{attrib, client, glIsEnabled(GL_BLEND), glIsEnabled(GL_TEXTURE_2D)};
  };
  const std::vector<GLint> before = depths();
  // Later attempts find whatever the first left in the font. If the failed glyph had been recorded
  // as rendered, the second draw would succeed without it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    try {
      canvas->text(font, s, 100, 100, Color::white);
      // Reached only if text() did not throw, which is itself the failure.
      ADD_FAILURE() << "drawn";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "FONT ERROR");
      EXPECT_NE(e.message().find("glyph cannot be rendered"), std::string::npos) << e.message();
    }
    // Checked after each attempt, so the trace names the first draw that left something behind.
    EXPECT_EQ(depths(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // What the damaged glyphs do not touch still draws, and the same as from the sound file.
  canvas->clear(Color::black, Canvas::BACK);
  // The same font object is used after its failed draws, and both letters were part of the string
  // that failed. They must come out whole, with no trace of the broken attempts.
  canvas->text(font, "Ab", 100, 100, Color::white);
  Reference ref(TextTest::kDejaVu, 24);
  std::string where;
  EXPECT_EQ(TextTest::differences(back(), expected(ref, {"Ab"}, 100, 100, {}, Rgba{1, 1, 1, 1}), 0, where), 0) << where;
}

}  // namespace
