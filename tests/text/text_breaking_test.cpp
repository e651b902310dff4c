// Line breaking over the whole of Unicode.
#include <gtest/gtest.h>

#include <linebreak.h>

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

TextLayout wrappedAt(double width) {
  TextLayout l;
  l.wrapWidth = width;
  return l;
}

TEST(TextBreaking, EveryCodePointLaysOutWrapped) {
  Font font(TextTest::kDejaVu, 16);
  // Every Unicode scalar value once, a plane to a string.
  for (char32_t plane = 0; plane <= 0x10; ++plane) {
    std::u32string s;
    for (char32_t c = plane << 16; c < (plane + 1) << 16; ++c)
      if (c < 0xD800 || c > 0xDFFF) s.push_back(c);
    SCOPED_TRACE(plane);
    EXPECT_GT(font.measure(utf8Of(s), wrappedAt(300)).getHeight(), font.lineHeight());
  }
}

TEST(TextBreaking, FlagsStayWholeAndBreakAsIdeographs) {
  const char32_t D = 0x1F1E9, E = 0x1F1EA, F = 0x1F1EB, R = 0x1F1F7;  // regional indicators
  struct Case {
    const char* name;
    std::u32string text;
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
    std::string after;
    for (size_t i = 0; i + 1 < breaks.size(); ++i)
      after += breaks[i] == LINEBREAK_NOBREAK ? 'n' : breaks[i] == LINEBREAK_ALLOWBREAK ? 'b' : '?';
    EXPECT_EQ(after, c.after);
  }
}

}  // namespace
