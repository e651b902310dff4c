// Line breaking over the whole of Unicode, stacks of combining marks, and wrapped lines
// that fit as they are drawn.
#include <gtest/gtest.h>

#include <linebreak.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/font.h"
#include "text/text_shaping.h"
#include "text/utf8.h"
#include "text_reference.h"

using namespace Oculomata;

namespace {

std::string utf8Of(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) appendUtf8(c, out);
  return out;
}

// Only the width is set; the alignment, anchor and spacing keep their defaults.
TextLayout wrappedAt(double width) {
  TextLayout l;
  l.wrapWidth = width;
  return l;
}

TEST(TextBreaking, EveryCodePointLaysOutWrapped) {
  Font font(TextTest::kDejaVu, 16);
  // Every Unicode scalar value once, a plane to a string.
  for (char32_t plane = 0; plane <= 0x10; ++plane) {
    // Surrogates are left out because they are not scalar values and have no valid UTF-8 form. The
    // last plane, 0x10, runs from 0x100000 up to 0x10FFFF.
    std::u32string s;
    for (char32_t c = plane << 16; c < (plane + 1) << 16; ++c)
      if (c < 0xD800 || c > 0xDFFF) s.push_back(c);
    SCOPED_TRACE(plane);
    // A box higher than one line step shows that the plane was laid out on more than one line.
    EXPECT_GT(font.measure(utf8Of(s), wrappedAt(300)).getHeight(), font.lineHeight());
  }
}

TEST(TextBreaking, FlagsStayWholeAndBreakAsIdeographs) {
  const char32_t D = 0x1F1E9, E = 0x1F1EA, F = 0x1F1EB, R = 0x1F1F7;  // regional indicators
  struct Case {
    const char* name;
    std::u32string text;
    // In the first case, "nbn" keeps D with E, allows a break between the two flags and keeps F
    // with R. With three indicators, "nb" pairs the first two and leaves the odd one on its own.
    std::string after;  // per character but the last: 'n' no break after it, 'b' a break allowed
  } cases[] = {
      {"two flags", {D, E, F, R}, "nbn"},
      {"an odd one at the end", {D, E, F}, "nb"},
      {"a mark inside a flag", {D, 0x0301, E, F, R}, "nnbn"},
      {"between letters", {U'a', D, E, U'b'}, "bnb"},
      {"after a space", {U'a', U' ', D, E}, "nbn"},
      {"U+FFFF is a letter", {U'a', 0xFFFF, U'b', U' ', 0xFFFF}, "nnnb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> breaks(c.text.size());
    findLineBreaks(c.text.data(), c.text.size(), breaks.data());
    // The entry for the last character is left out, since no character follows it. Any other
    // value, such as a forced break, becomes '?' and so can't match an expected pattern.
    std::string after;
    for (size_t i = 0; i + 1 < breaks.size(); ++i)
      after += breaks[i] == LINEBREAK_NOBREAK ? 'n' : breaks[i] == LINEBREAK_ALLOWBREAK ? 'b' : '?';
    EXPECT_EQ(after, c.after);
  }
}

TEST(TextBreaking, StacksOfMarksAreCut) {
  Font font(TextTest::kDejaVu, 20);
  auto glyphsOf = [&](const std::u32string& s) { return font.glyphs(utf8Of(s), wrappedAt(200)); };
  // Two layouts are the same when they have equal line and glyph counts and each glyph pair agrees
  // in index, advance and offsets. The sizes are compared first, so the indexing stays in range.
  auto same = [](const std::vector<std::vector<Font::Glyph>>& a, const std::vector<std::vector<Font::Glyph>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t l = 0; l < a.size(); ++l) {
      if (a[l].size() != b[l].size()) return false;
      for (size_t g = 0; g < a[l].size(); ++g)
        if (a[l][g].index != b[l][g].index || a[l][g].xAdvance != b[l][g].xAdvance ||
            a[l][g].xOffset != b[l][g].xOffset || a[l][g].yOffset != b[l][g].yOffset)
          return false;
    }
    return true;
  };
  const std::u32string acutes(kMaxJoiningCharacters, 0x0301);
  const std::u32string cedillas(kMaxJoiningCharacters, 0x0327);
  // Each text must lay out exactly as shownAs, which holds at most kMaxJoiningCharacters marks
  // after a base. A new base starts the count again, as the e with its cedillas does. Once the
  // acutes have used up the limit, a joiner, a selector and a further mark are all dropped, and a
  // run with no base before it is cut to the same length.
  struct Case {
    const char* name;
    std::u32string text, shownAs;
  } cases[] = {
      // HarfBuzz fails an assertion on this one shaped whole.
      {"65,536 acutes", U"d" + std::u32string(65536, 0x0301), U"d" + acutes},
      {"one more than the limit", U"d" + acutes + U"\u0301", U"d" + acutes},
      {"each base its own count", U"d" + acutes + acutes + U"e" + cedillas + U"\u0327x",
       U"d" + acutes + U"e" + cedillas + U"x"},
      {"joiners and selectors count", U"a" + acutes + U"\u200d\ufe0f\u0301b", U"a" + acutes + U"b"},
      {"marks without a base", std::u32string(1000, 0x0301) + U"z", acutes + U"z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same(glyphsOf(c.text), glyphsOf(c.shownAs)));
  }
  // Up to the limit every mark is shaped.
  EXPECT_EQ(glyphsOf(U"d" + acutes)[0].size(), 1 + kMaxJoiningCharacters);
}

TEST(TextBreaking, WrappedLinesFitAsTheyAreDrawn) {
  struct Case {
    const char* font;
    double size;
    std::string text;
  } cases[] = {
      // Kerning pairs cut by the break: shaped alone, a piece is wider than in the whole.
      {TextTest::kDejaVu, 27.5, "LTAVATYAWAVA"},
      {TextTest::kDejaVu, 27.5, "AVAT Ty WAVY.WATER Yo"},
      {TextTest::kDejaVu, 20, "Tyrannosaurus rex   "},
      {TextTest::kDejaVu, 24, "\u0645\u0631\u062d\u0628\u0627\u0645\u0631\u062d\u0628\u0627 \u0645\u0631\u062d\u0628\u0627"},
      {"/usr/share/fonts/opentype/freefont/FreeSans.otf", 24, "\u0915\u093f\u0924\u093e\u092c \u0915\u093f\u0924\u093e\u092c"},
  };
  for (const Case& c : cases) {
    Font font(c.font, c.size);
    // Spaces are told apart by their glyph index, so the count of inked glyphs does not depend on
    // what becomes of spaces at a break.
    const unsigned space = font.glyphs(" ")[0][0].index;
    size_t inked = 0;  // glyphs other than spaces, laid out on one line
    // Held under a name so that the line looped over lives through the loop whatever glyphs()
    // returns.
    const auto unwrapped = font.glyphs(c.text);
    for (const Font::Glyph& g : unwrapped[0]) inked += g.index != space;
    // Every width from the widest cluster on.
    for (double wrap = 30; wrap <= 200; wrap += 1) {
      SCOPED_TRACE(c.text + " at " + std::to_string(wrap));
      const TextLayout l = wrappedAt(wrap);
      double widest = 0;
      size_t inkedHere = 0;
      for (const auto& line : font.glyphs(c.text, l)) {
        // Advances are summed as whole 64ths of a pixel and divided only at the end, so no
        // rounding builds up: 2000 units are 31.25 pixels.
        long advance = 0;
        for (const Font::Glyph& g : line) advance += g.xAdvance, inkedHere += g.index != space;
        EXPECT_LE(advance / 64.0, wrap);
        widest = std::max(widest, advance / 64.0);
      }
      // Together with the width limit this shows that the lines fit without a glyph being lost or
      // drawn twice at a break.
      EXPECT_EQ(inkedHere, inked);
      const Rectangle box = font.measure(c.text, l);
      EXPECT_LE(box.getWidth(), wrap);
      // The measured box must be as wide as the widest line of glyphs, so measuring and drawing
      // can't disagree about where a line ends.
      EXPECT_DOUBLE_EQ(box.getWidth(), widest);
    }
  }
}

}  // namespace
