// Bad fonts, sizes and strings are refused with clear errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/exception.h"
#include "text/font.h"
#include "text_reference.h"

using namespace Oculomata;

namespace {

TEST(TextErrors, BadFontsAndSizesAreRefused) {
  struct Case {
    std::string font;
    double size;
    const char* says;
  } cases[] = {
      {"No Such Family Anywhere", 20, "font not found"},
      {"/nonexistent/folder/font.ttf", 20, "font not found"},
      {"/etc/hostname", 20, "not a font file"},
      {"", 20, "no font named"},
      {TextTest::kDejaVu, 0, "size"},
      {TextTest::kDejaVu, -3, "size"},
      {TextTest::kDejaVu, std::nan(""), "size"},
      {"DejaVu Sans", 1e9, "size"},
  };
  // NaN is a case of its own because every ordered comparison with it is false, so a plain test
  // for size <= 0 would let it through.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font + " at " + std::to_string(c.size));
    try {
      Font f(c.font, c.size);
      // Reached only when the constructor throws nothing. The failure is recorded and the loop
      // goes on to the next case.
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "FONT ERROR");
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
    }
  }
}

TEST(TextErrors, InvalidUtf8IsRefused) {
  Font font("DejaVu Sans:bold", 16);
  // The strings cover an impossible byte, a sequence cut short, overlong forms, a surrogate, a
  // value above U+10FFFF, a stray continuation byte and a five-byte form.
  const std::string bad[] = {"\xff",          "ok\xc3",           "\xc0\xaf",        "\xe0\x80\xaf",
                             "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\x80z",          "\xf8\x88\x80\x80\x80"};
  for (const std::string& s : bad) {
    SCOPED_TRACE(s);
    try {
      font.measure(s);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "TEXT ERROR");
      EXPECT_NE(e.message().find("invalid UTF-8"), std::string::npos);
    }
  }
  // Valid text at the edges of the ranges is taken.
  EXPECT_NO_THROW(font.measure("\x7f\xc2\x80\xef\xbf\xbd\xf4\x8f\xbf\xbf"));
  // A bad wrap width too.
  TextLayout l;
  // Zero means no wrapping, so only a negative width is an error here.
  l.wrapWidth = -1;
  EXPECT_THROW(font.measure("x", l), Exception);
}

}  // namespace
