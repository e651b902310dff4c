#pragma once
// Pixel-inclusive rectangles with a colour: the right and bottom edges are the last
// column and row that belong to the rectangle.
#include "core/color.h"
#include "core/point.h"

namespace Oculomata {

class Image;

class Rectangle {
public:
  // The edges, pixel-inclusive.
  double left = 0, top = 0, right = 0, bottom = 0;
  // The colour the rectangle carries.
  Color color;

  // Zero edges, transparent black.
  Rectangle() = default;
  // From its edges; throws "SIZE ERROR" unless right > left and bottom > top.
  Rectangle(double l, double t, double r, double b);
  // From its size, at the origin; throws "SIZE ERROR" unless both are positive.
  Rectangle(double width, double height);

  // Edges in any order; they are sorted so that left <= right and top <= bottom.
  Rectangle& set(double l, double t, double r, double b);
  // Size at the origin: (0, 0) to (width - 1, height - 1); no check.
  Rectangle& set(double width, double height);
  // Two opposite corners.
  Rectangle& set(const Point& p, const Point& q);
  // The edges (not the colour) of s.
  Rectangle& set(const Rectangle& s);

  // The edges.
  double getLeft() const { return left; }
  double getTop() const { return top; }
  double getRight() const { return right; }
  double getBottom() const { return bottom; }
  // |right - left| + 1.
  double getWidth() const;
  // |bottom - top| + 1.
  double getHeight() const;
  // (left + right) / 2.
  double getHcenter() const { return (left + right) * 0.5; }
  // (top + bottom) / 2.
  double getVcenter() const { return (top + bottom) * 0.5; }
  Point getCenter() const { return Point(getHcenter(), getVcenter()); }

  // Moves by (dx, dy).
  Rectangle& shift(double dx, double dy);
  // Moves, keeping the size, so that the centre is (x, y).
  Rectangle& centering(double x, double y);
  Rectangle& centering(Point p) { return centering(p.x, p.y); }
  // Centres on the default canvas.
  Rectangle& centering();
  // Centres on an image's centre.
  Rectangle& centering(Image& image);
  // Centres on another rectangle's centre.
  Rectangle& centering(Rectangle s) { return centering(s.getCenter()); }
  // Keeps the centre and takes a new size; no check.
  Rectangle& resize(double width, double height);
  // Clips to s in place (no emptiness test: disjoint rectangles give the gap between them).
  Rectangle& crip(Rectangle& s);
  Rectangle& cripped(Rectangle s);
  // Sets the colour used by draw() and display().
  Rectangle& setColor(Color c) { color = c; return *this; }

  // Fills this rectangle on the default canvas in its own colour.
  void draw();
  void display() { draw(); }
  // Fills this rectangle on the default canvas in c.
  void draw(Color c);
  void display(Color c) { draw(c); }

  // A copy, colour included.
  Rectangle dup() const { return *this; }
};

}  // namespace Oculomata
