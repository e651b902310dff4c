/*
 * Checks a rectangle whose edges all belong to it, so a width is right - left + 1 and ten units
 * from 0 end at 9. The constructors refuse bad sizes with an exception, while the setters accept
 * them and put given edges in order. The placing and resizing calls hand back a rectangle, which
 * lets them be chained.
 */
#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/rectangle.h"

using namespace Oculomata;

namespace {
void expectEdges(const Rectangle& r, double l, double t, double rt, double b) {
  EXPECT_DOUBLE_EQ(r.left, l);
  EXPECT_DOUBLE_EQ(r.top, t);
  EXPECT_DOUBLE_EQ(r.right, rt);
  EXPECT_DOUBLE_EQ(r.bottom, b);
}

std::string sizeErrorOf(double l, double t, double r, double b) {
  try {
    Rectangle(l, t, r, b);
  } catch (const Exception& e) {
    return e.to_s();
  }
  return "";
}
}  // namespace

TEST(Rectangle, ConstructorsCheckSizes) {
  const std::string error =
      "Oculomata::Rectangle [SIZE ERROR] Width and Height must be defined as positive value.";
  // Equal left and right edges are refused here, though Rectangle(1, 1) ends up with just such
  // edges: the size form tests the sizes, not the edges.
  EXPECT_EQ(sizeErrorOf(5, 5, 5, 9), error);
  EXPECT_EQ(sizeErrorOf(0, 9, 5, 1), error);
  EXPECT_EQ(sizeErrorOf(0, 0, 0.5, 0.5), "");
  EXPECT_THROW(Rectangle(0, 3), Exception);
  EXPECT_THROW(Rectangle(3, -1), Exception);
  EXPECT_NO_THROW(Rectangle(1, 1));

  Rectangle r(10, 3);
  expectEdges(r, 0, 0, 9, 2);
  EXPECT_EQ(r.getWidth(), 10);
  EXPECT_EQ(r.getHeight(), 3);
  expectEdges(Rectangle(1, 1), 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(Rectangle(0, 0, 0.5, 0.5).getWidth(), 1.5);
  EXPECT_EQ(Rectangle().color, Color(0, 0, 0, 0));
}

TEST(Rectangle, SettersOrderAndNeverCheck) {
  Rectangle r;
  expectEdges(r.set(9, 8, 1, 2), 1, 2, 9, 8);
  expectEdges(r.set(Point(4, 1), Point(2, 3)), 2, 1, 4, 3);
  // Zero sizes put right and bottom at 0 - 1, below left and top, and are neither reordered nor
  // refused.
  expectEdges(r.set(0, 0), 0, 0, -1, -1);
  Rectangle s(1, 2, 3, 4);
  s.color = Color::red;
  Rectangle t;
  t.set(s);
  expectEdges(t, 1, 2, 3, 4);
  // set() takes over the edges and leaves the colour alone; dup() carries the colour along.
  EXPECT_EQ(t.color, Color());
  EXPECT_EQ(s.dup().color, Color::red);
}

TEST(Rectangle, CenteringResizeShift) {
  expectEdges(Rectangle(11, 3).centering(100, 50), 95, 49, 105, 51);
  expectEdges(Rectangle(4, 4).centering(100, 100), 98.5, 98.5, 101.5, 101.5);
  Rectangle r(5, 5);
  r.centering(10, 10).resize(4, 4);
  expectEdges(r, 8.5, 8.5, 11.5, 11.5);
  expectEdges(Rectangle(3, 3).shift(5, -1), 5, -1, 7, 1);
  Rectangle other(0, 0, 10, 20);
  expectEdges(Rectangle(3, 3).centering(other), 4, 9, 6, 11);
  // Chaining as programs write it.
  Rectangle bar;
  bar.set(6, 40).centering(212, 304).shift(12, 0);
  expectEdges(bar, 221.5, 284.5, 226.5, 323.5);
}

TEST(Rectangle, ClippingHasNoEmptinessTest) {
  Rectangle a(0, 0, 10, 10), b(20, 20, 30, 30);
  // The larger left edge is 20 and the smaller right edge is 10; put in order they give the gap
  // between the two rectangles, 10 to 20.
  expectEdges(a.crip(b), 10, 10, 20, 20);
  Rectangle c(0, 0, 10, 10);
  expectEdges(c.cripped(Rectangle(5, 2, 30, 8)), 5, 2, 10, 8);
}
