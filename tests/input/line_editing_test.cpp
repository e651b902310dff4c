// Erasing the last character of a UTF-8 line.
#include <gtest/gtest.h>

#include "text/line_editing.h"

using Oculomata::eraseLastCharacter;

TEST(LineEditing, BackSpaceErasesOneWholeCharacter) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"", ""},
      {"a", ""},
      {"ab", "a"},
      {"aé", "a"},                  // two bytes
      {"a\u05D0", "a"},             // Hebrew alef, two bytes
      {"a\u20AC", "a"},             // euro sign, three bytes
      {"a\U0001F600", "a"},         // four bytes
      {"\u00E9\u00E9", "\u00E9"},
      {"a\x80\x80\x80\x80", "a"},  // a broken sequence: at most four bytes go at once
  };
  for (const Case& c : cases) {
    std::string s = c.before;
    eraseLastCharacter(s);
    EXPECT_EQ(s, c.after) << "from \"" << c.before << "\"";
  }
}

TEST(LineEditing, TheCaretMovesAndErasesWholeCharacters) {
  using namespace Oculomata;
  struct Case {
    const char* line;
    size_t caret;
    size_t previous, next;          // the caret one character back and on
    const char* back, *del;         // the line after Back-space and after Delete there
  };
  const Case cases[] = {
      {"", 0, 0, 0, "", ""},
      {"ab", 0, 0, 1, "ab", "b"},
      {"ab", 2, 1, 2, "a", "ab"},
      {"a\u00E9b", 1, 0, 3, "\u00E9b", "ab"},            // é is two bytes
      {"a\u00E9b", 3, 1, 4, "ab", "a\u00E9"},
      {"\U0001F600\u20AC", 4, 0, 7, "\u20AC", "\U0001F600"},  // four and three bytes
  };
  for (const Case& c : cases) {
    const std::string line = c.line;
    EXPECT_EQ(previousCharacter(line, c.caret), c.previous) << c.line << " at " << c.caret;
    EXPECT_EQ(nextCharacter(line, c.caret), c.next) << c.line << " at " << c.caret;
    std::string s = line;
    size_t caret = c.caret;
    eraseBefore(s, caret);
    EXPECT_EQ(s, c.back) << c.line << " at " << c.caret;
    EXPECT_EQ(caret, c.previous) << c.line << " at " << c.caret;
    s = line;
    eraseAfter(s, c.caret);
    EXPECT_EQ(s, c.del) << c.line << " at " << c.caret;
  }
}
