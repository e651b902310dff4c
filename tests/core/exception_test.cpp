/*
 * Pins down the text an exception produces, which is the type name, the title in square brackets,
 * a space and the message, and checks that a copy carries the same type, title and message.
 */
#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/rectangle.h"

using namespace Oculomata;

TEST(Exception, TextFormsByConstructor) {
  // An omitted part leaves its place empty but keeps the brackets and the space after them, so a
  // text without a message ends in a blank.
  struct Case {
    Exception e;
    std::string text;
  } cases[] = {
      {Exception(), "Oculomata::Exception [] "},
      {Exception(typeid(Rectangle)), "Oculomata::Rectangle [] "},
      {Exception("min exceeds max in random(min, max)"),
       "Oculomata::Exception [] min exceeds max in random(min, max)"},
      {Exception(std::string("msg")), "Oculomata::Exception [] msg"},
      {Exception(typeid(Rectangle), "SIZE ERROR"), "Oculomata::Rectangle [SIZE ERROR] "},
      {Exception(typeid(Rectangle), std::string("T"), std::string("M")), "Oculomata::Rectangle [T] M"},
      {Exception(typeid(Rectangle), "SIZE ERROR",
                 "Width and Height must be defined as positive value."),
       "Oculomata::Rectangle [SIZE ERROR] Width and Height must be defined as positive value."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.e.to_s(), c.text);
}

TEST(Exception, CopyKeepsEverything) {
  Exception a(typeid(Rectangle), "T", "M");
  Exception b = a;
  EXPECT_EQ(b.to_s(), a.to_s());
  EXPECT_EQ(b.type(), typeid(Rectangle));
  EXPECT_EQ(b.title(), "T");
  EXPECT_EQ(b.message(), "M");
}
