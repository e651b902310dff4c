#pragma once
// A position in canvas pixels: x to the right, y downwards.

namespace Oculomata {

class Point {
public:
  // The coordinates.
  double x = 0, y = 0;

  // (0, 0).
  Point() = default;
  // (x, y).
  Point(double x_, double y_) : x(x_), y(y_) {}

  // Sets both coordinates.
  Point& set(double x_, double y_) { x = x_; y = y_; return *this; }
  // Sets one coordinate.
  Point& setX(double x_) { x = x_; return *this; }
  Point& setY(double y_) { y = y_; return *this; }
  // Reads one coordinate.
  double getX() const { return x; }
  double getY() const { return y; }
  // Moves by (dx, dy).
  Point& shift(double dx, double dy) { x += dx; y += dy; return *this; }
  // Becomes the centre of the default canvas.
  Point& centering();
  // Same as set(x, y).
  Point& centering(double x_, double y_) { return set(x_, y_); }
  // A copy.
  Point dup() const { return *this; }
};

}  // namespace Oculomata
