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

TEST(TextErrors, FontNamesAreTakenAsFontconfigResolvesThem) {
  // With the fonts the test scripts install (DejaVu core, WenQuanYi Micro Hei, FreeFont).
  struct Case {
    std::string name;
    const char* file;  // the font file's name, or nullptr where the font is refused
    const char* says;  // what the refusal names as fontconfig's choice
  } cases[] = {
      {"DejaVu Sans", "DejaVuSans.ttf", nullptr},
      {"DejaVu Sans:bold", "DejaVuSans-Bold.ttf", nullptr},
      {"dejavusans", "DejaVuSans.ttf", nullptr},
      {"FreeSerif:italic", "FreeSerifItalic.otf", nullptr},
      {"WenQuanYi Micro Hei", "wqy-microhei.ttc", nullptr},
      {"sans-serif", "DejaVuSans.ttf", nullptr},
      {"serif", "DejaVuSerif.ttf", nullptr},
      {"monospace", "DejaVuSansMono.ttf", nullptr},
      {"sans", "DejaVuSans.ttf", nullptr},
      {"mono", "DejaVuSansMono.ttf", nullptr},
      {"serif:bold", "DejaVuSerif-Bold.ttf", nullptr},
      {"sans-serif:lang=zh-cn", "wqy-microhei.ttc", nullptr},
      {"Nothing,DejaVu Sans", "DejaVuSans.ttf", nullptr},
      {"Nothing,serif", "DejaVuSerif.ttf", nullptr},
      {"Nothing,FreeMono,DejaVu Sans", "FreeMono.otf", nullptr},
      {":bold", "DejaVuSans-Bold.ttf", nullptr},
      {"No Such Family Anywhere", nullptr, "DejaVu Sans"},
      {"Nothing,Other", nullptr, "DejaVu Sans"},
      {"Nothing:bold", nullptr, "DejaVuSans-Bold.ttf"},
      // Only metric-compatible faces stand in for these, and none is installed.
      {"Arial", nullptr, "DejaVu Sans"},
      {"Times New Roman", nullptr, "DejaVu Serif"},
      // A generic family none of whose configured faces is installed.
      {"cursive", nullptr, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Font f(c.name, 20);
      if (!c.file) {
        ADD_FAILURE() << "accepted as " << f.file();
        continue;
      }
      const std::string file = f.file().substr(f.file().rfind('/') + 1);
      EXPECT_EQ(file, c.file);
    } catch (const Exception& e) {
      EXPECT_FALSE(c.file) << e.message();
      EXPECT_EQ(e.title(), "FONT ERROR");
      EXPECT_EQ(e.message().rfind("font not found: " + c.name, 0), 0u) << e.message();
      if (c.says) {
        EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
      }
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
