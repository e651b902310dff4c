/*
 * Keeps rectangles as four inclusive edges and moves, resizes and clips them. Since both edge
 * pixels belong to the rectangle, a size is the edge distance plus one. The four-edge set() sorts
 * its input, and the corner, copy, shift and clip functions pass through it. None of these
 * functions changes the colour.
 */
#include "core/rectangle.h"

#include <algorithm>
#include <cmath>

#include "core/exception.h"

namespace Oculomata {

namespace {
const char* const kSizeError = "SIZE ERROR";
const char* const kSizeMessage = "Width and Height must be defined as positive value.";
}  // namespace

Rectangle::Rectangle(double l, double t, double r, double b) {
  // The negated tests also refuse NaN, which a plain `<= 0` would let through.
  if (!(r - l > 0) || !(b - t > 0)) throw Exception(typeid(Rectangle), kSizeError, kSizeMessage);
  set(l, t, r, b);
}

Rectangle::Rectangle(double width, double height) {
  if (!(width > 0) || !(height > 0)) throw Exception(typeid(Rectangle), kSizeError, kSizeMessage);
  set(width, height);
}

Rectangle& Rectangle::set(double l, double t, double r, double b) {
  left = std::min(l, r);
  right = std::max(l, r);
  top = std::min(t, b);
  bottom = std::max(t, b);
  return *this;
}

Rectangle& Rectangle::set(double width, double height) {
  left = 0;
  top = 0;
  // A width of 100 gives the edges 0 and 99, and getWidth() adds the one back.
  right = width - 1;
  bottom = height - 1;
  return *this;
}

Rectangle& Rectangle::set(const Point& p, const Point& q) { return set(p.x, p.y, q.x, q.y); }

Rectangle& Rectangle::set(const Rectangle& s) { return set(s.left, s.top, s.right, s.bottom); }

double Rectangle::getWidth() const { return std::fabs(right - left) + 1; }
double Rectangle::getHeight() const { return std::fabs(bottom - top) + 1; }

Rectangle& Rectangle::shift(double dx, double dy) {
  return set(left + dx, top + dy, right + dx, bottom + dy);
}

Rectangle& Rectangle::centering(double x, double y) {
  // The edge distance is used rather than getWidth(), which is one larger and would make the
  // rectangle grow with each centring.
  const double w = std::fabs(right - left);
  const double h = std::fabs(bottom - top);
  left = x - w * 0.5;
  right = x + w * 0.5;
  top = y - h * 0.5;
  bottom = y + h * 0.5;
  return *this;
}

Rectangle& Rectangle::resize(double width, double height) {
  // The centre has to be read first, because set() moves the rectangle to the origin.
  const Point c = getCenter();
  set(width, height);
  return centering(c.x, c.y);
}

Rectangle& Rectangle::crip(Rectangle& s) {
  // Edges 0 to 10 clipped to 5 to 20 give 5 to 10. Against 20 to 30 the results are 20 and 10,
  // which set() sorts to 10 to 20.
  return set(std::max(left, s.left), std::max(top, s.top), std::min(right, s.right),
             std::min(bottom, s.bottom));
}

// The copy lets a temporary be passed, which crip() cannot take; this rectangle is still changed
// in place.
Rectangle& Rectangle::cripped(Rectangle s) { return crip(s); }

}  // namespace Oculomata
