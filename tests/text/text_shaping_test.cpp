// Glyph sequences and advances of laid-out lines against hb-shape's for the same font,
// shaped run by run in visual order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "text/font.h"
#include "text_reference.h"

using namespace Oculomata;

namespace {

// One run of text in a single direction. The text stays in reading order even for "rtl"; hb-shape
// itself returns the glyphs from left to right as they appear.
struct Segment {
  std::string text;
  const char* direction;  // "ltr" or "rtl"
};

// hb-shape's glyphs for one segment at a scale of 64 units per pixel, as Font reports them.
std::vector<Font::Glyph> hbShape(const std::string& file, double pixelSize, const Segment& s) {
  char path[] = "/tmp/oculomata-hb-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  // mkstemp creates the file and opens it; only the name is needed from here on.
  close(fd);
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // hb-shape reads it.
  std::ofstream(path) << s.text;
  // The font size is given in 64ths of a pixel, 1536 for 24 pixels, so the numbers printed are in
  // the units Font uses. Leaving out names and clusters keeps each item to the form parsed below.
  const std::string command = "hb-shape --no-glyph-names --no-clusters --font-size=" +
                              std::to_string(static_cast<long>(pixelSize * 64)) + " --direction=" + s.direction +
                              " --text-file=" + path + " '" + file + "'";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  unlink(path);
  // [gid@x,y+adv|gid+adv|...]
  std::vector<Font::Glyph> glyphs;
  const size_t open = out.find('['), close = out.rfind(']');
  // A function that returns a value cannot use ASSERT, so a failed run is reported here and an
  // empty list is returned; the size check in the caller then fails as well.
  EXPECT_NE(open, std::string::npos) << command << " gave " << out;
  if (open == std::string::npos || close == std::string::npos) return glyphs;
  std::stringstream items(out.substr(open + 1, close - open - 1));
  std::string item;
  while (std::getline(items, item, '|')) {
    Font::Glyph g{0, 0, 0, 0, file};
    int x = 0, y = 0, adv = 0;
    // Offsets are printed only when there are some, so the '@' decides the pattern. For example
    // 5@10,-3+700 gives index 5, offsets 10 and -3 and advance 700, while 5+700 leaves both
    // offsets at 0.
    if (item.find('@') != std::string::npos)
      std::sscanf(item.c_str(), "%u@%d,%d+%d", &g.index, &x, &y, &adv);
    else
      std::sscanf(item.c_str(), "%u+%d", &g.index, &adv);
    g.xOffset = x;
    g.yOffset = y;
    g.xAdvance = adv;
    glyphs.push_back(g);
  }
  return glyphs;
}

const char* const kFreeSans = "/usr/share/fonts/opentype/freefont/FreeSans.otf";

TEST(TextShaping, GlyphsAndAdvancesMatchHbShape) {
  struct Case {
    const char* name;
    const char* font;
    std::string text;
    std::vector<Segment> visual;  // runs in visual order
  };
  // The runs are listed as they appear from left to right. In a line that starts with Hebrew the
  // last run comes first, so the digits typed after the word stand before it here.
  const std::vector<Case> cases = {
      {"Latin kerning", TextTest::kDejaVu, "AVAT Ty", {{"AVAT Ty", "ltr"}}},
      {"ligature", TextTest::kDejaVu, "office", {{"office", "ltr"}}},
      {"Arabic joining", TextTest::kDejaVu, "\u0645\u0631\u062d\u0628\u0627", {{"\u0645\u0631\u062d\u0628\u0627", "rtl"}}},
      {"Hebrew with digits", TextTest::kDejaVu, "\u05e9\u05dc\u05d5\u05dd 123",
       {{"123", "ltr"}, {"\u05e9\u05dc\u05d5\u05dd ", "rtl"}}},
      {"Devanagari reordering", kFreeSans, "\u0915\u093f\u0924\u093e\u092c", {{"\u0915\u093f\u0924\u093e\u092c", "ltr"}}},
      {"mixed line", TextTest::kDejaVu, "Say \u05e9\u05dc\u05d5\u05dd now",
       {{"Say ", "ltr"}, {"\u05e9\u05dc\u05d5\u05dd", "rtl"}, {" now", "ltr"}}},
      {"right-to-left paragraph with Latin", TextTest::kDejaVu, "\u05d0\u05d1 abc \u05d2",
       {{" \u05d2", "rtl"}, {"abc", "ltr"}, {"\u05d0\u05d1 ", "rtl"}}},
  };
  const double size = 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Font font(c.font, size);
    const auto lines = font.glyphs(c.text);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<Font::Glyph> want;
    // Each run is shaped alone and the results are joined, which gives the order in which Font
    // should report the whole line.
    for (const Segment& s : c.visual)
      for (const Font::Glyph& g : hbShape(c.font, size, s)) want.push_back(g);
    // Equal sizes are required before the loop indexes both lists.
    ASSERT_EQ(lines[0].size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lines[0][i].index, want[i].index);
      EXPECT_EQ(lines[0][i].xAdvance, want[i].xAdvance);
      EXPECT_EQ(lines[0][i].xOffset, want[i].xOffset);
      EXPECT_EQ(lines[0][i].yOffset, want[i].yOffset);
      EXPECT_EQ(lines[0][i].fontFile, c.font);
    }
  }
}

TEST(TextShaping, WrapsAtLineBreakOpportunities) {
  Font font(TextTest::kDejaVu, 20);
  auto lineCount = [&](const std::string& s, double wrap) {
    TextLayout l;
    l.wrapWidth = wrap;
    return font.glyphs(s, l).size();
  };
  // Between CJK characters (drawn from a fallback) without spaces.
  Font cjk("WenQuanYi Micro Hei", 20);
  TextLayout narrow;
  narrow.wrapWidth = 45;
  // At 20 pixels a full-width character advances about 20, so two fit in 45 and a third would need
  // 60. Six characters therefore make three lines.
  EXPECT_EQ(cjk.glyphs("\u4e00\u4e8c\u4e09\u56db\u4e94\u516d", narrow).size(), 3u);
  // A newline always breaks, wrapping or not; an empty line still counts.
  EXPECT_EQ(lineCount("a\n\nb", 0), 3u);
  EXPECT_EQ(lineCount("a\nb", 1000), 2u);
  // Spaces at a break are not drawn: the second line starts with its word.
  TextLayout l;
  // One pixel more than the first word: "alpha" fits, but "alpha beta" does not.
  l.wrapWidth = font.measure("alpha").getWidth() + 1;
  const auto two = font.glyphs("alpha beta", l);
  ASSERT_EQ(two.size(), 2u);
  // Five and four glyphs make nine for a string of ten characters; the missing one is the space at
  // the break.
  EXPECT_EQ(two[0].size(), 5u);
  EXPECT_EQ(two[1].size(), 4u);
}

TEST(TextShaping, ControlCharactersShowAsSpaces) {
  Font font(TextTest::kDejaVu, 20);
  // The index of the space glyph is asked of the font itself, since it differs between fonts.
  const unsigned space = font.glyphs(" ")[0][0].index;
  const auto tab = font.glyphs("a\tb\x01");
  ASSERT_EQ(tab.size(), 1u);
  // Four characters give four glyphs: a control character takes up a place and is neither removed
  // nor shown as a missing glyph.
  ASSERT_EQ(tab[0].size(), 4u);
  EXPECT_EQ(tab[0][1].index, space);
  EXPECT_EQ(tab[0][3].index, space);
  // A carriage return before a line end is dropped.
  const auto crlf = font.glyphs("a\r\nb");
  ASSERT_EQ(crlf.size(), 2u);
  EXPECT_EQ(crlf[0].size(), 1u);
}

}  // namespace
