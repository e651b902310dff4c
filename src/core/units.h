#pragma once
// Angles (stored in tenths of a degree) and lengths (in pixels), with unit tags:
// `30.0 | degree`, `0.5 | radian`, `12.0 | pixel`.

namespace Oculomata {

struct LENGTH_PIXEL {};
struct ANGLE_DEGREE {};
struct ANGLE_RADIAN {};
struct ANGLE_ARCDEG {};

// The unit tags written after a number: `12.0 | pixel`, `30.0 | degree`.
extern LENGTH_PIXEL pixel;
extern ANGLE_DEGREE degree;
extern ANGLE_RADIAN radian;
extern ANGLE_ARCDEG arcdeg;

// An angle, stored in tenths of a degree.
class Angle {
public:
  static double SCALE_TO_DEGREE;  // stored units per degree: 10
  static double HALF_PERIOD;      // stored units per half turn: 1800
  // Stored units per turn.
  static constexpr double PERIOD = 3600.0;

  // Zero.
  Angle() = default;
  // d degrees.
  Angle(int d);
  Angle(double d);
  Angle(double d, ANGLE_DEGREE&);
  // r radians.
  Angle(double r, ANGLE_RADIAN&);
  // v tenths of a degree, stored as given.
  Angle(double v, int) : decadegrees_(v) {}

  // Setters in each unit; each returns the angle.
  Angle& set_as_degree(double d);
  Angle& set_as_radian(double r);
  Angle& set_as_decadegree(double v);

  // Degrees.
  operator double() const { return at_degree(); }
  double at_degree() const;
  // Radians (through the framework's PI).
  double at_radian() const;
  // Degrees reduced to less than one turn, keeping the sign.
  double clip() const;
  double sin() const;
  double cos() const;
  double tan() const;

  // Adds or subtracts a, in stored units.
  Angle& operator+=(Angle a) { decadegrees_ += a.decadegrees_; return *this; }
  Angle& operator-=(Angle a) { decadegrees_ -= a.decadegrees_; return *this; }
  // Sum and difference, taken through degrees.
  Angle operator+(Angle a) const;
  Angle operator-(Angle a) const;

private:
  double decadegrees_ = 0;
};

// A length in pixels, convertible from and to the other units.
class Length {
public:
  // Zero pixels.
  Length() = default;
  // n pixels.
  Length(int n) : pixels_(n) {}
  Length(double x) : pixels_(x) {}
  // Pixels.
  operator double() const { return pixels_; }
  Length& operator=(double x) { pixels_ = x; return *this; }

private:
  double pixels_ = 0;
};

// d degrees.
Angle operator|(double d, ANGLE_DEGREE&);
// r radians.
Angle operator|(double r, ANGLE_RADIAN&);
// x pixels.
Length operator|(double x, LENGTH_PIXEL&);

}  // namespace Oculomata
