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
