/*
 * Converts angles between degrees, radians and the stored tenths of a degree. The trigonometric
 * functions go through at_radian(). The tag objects hold no data: their types only select the
 * constructor or the operator.
 */
#include "core/units.h"

#include <cmath>

#include "core/constants.h"
#include "core/math_helpers.h"

namespace Oculomata {

LENGTH_PIXEL pixel;
ANGLE_DEGREE degree;
ANGLE_RADIAN radian;
ANGLE_ARCDEG arcdeg;

// These values must agree with PERIOD, which is twice HALF_PERIOD, and with the literal 10 and
// 1800 in the operators at the end.
double Angle::SCALE_TO_DEGREE = 10.0;
double Angle::HALF_PERIOD = 1800.0;

Angle::Angle(int d) : decadegrees_(d * SCALE_TO_DEGREE) {}
Angle::Angle(double d) : decadegrees_(d * SCALE_TO_DEGREE) {}
Angle::Angle(double d, ANGLE_DEGREE&) : decadegrees_(d * SCALE_TO_DEGREE) {}
// A half turn, PI radians, is stored as 1800.
Angle::Angle(double r, ANGLE_RADIAN&) : decadegrees_(r * HALF_PERIOD / PI) {}

Angle& Angle::set_as_degree(double d) { decadegrees_ = d * SCALE_TO_DEGREE; return *this; }
Angle& Angle::set_as_radian(double r) { decadegrees_ = r * HALF_PERIOD / PI; return *this; }
Angle& Angle::set_as_decadegree(double v) { decadegrees_ = v; return *this; }

double Angle::at_degree() const { return decadegrees_ / SCALE_TO_DEGREE; }
double Angle::at_radian() const { return decadegrees_ * PI / HALF_PERIOD; }
// 370 degrees is stored as 3700; 100 remains after a full turn, which gives 10 degrees.
double Angle::clip() const { return Math::mod(decadegrees_, PERIOD) / SCALE_TO_DEGREE; }
double Angle::sin() const { return std::sin(at_radian()); }
double Angle::cos() const { return std::cos(at_radian()); }
double Angle::tan() const { return std::tan(at_radian()); }

Angle Angle::operator+(Angle a) const {
  // The division undoes the scaling in the constructor: 300 + 450 is passed on as 75 degrees and
  // stored as 750.
  return Angle((decadegrees_ + a.decadegrees_) / SCALE_TO_DEGREE);
}
Angle Angle::operator-(Angle a) const {
  return Angle((decadegrees_ - a.decadegrees_) / SCALE_TO_DEGREE);
}

Angle operator|(double d, ANGLE_DEGREE&) { return Angle((d * 10) / 10); }
// The bracket yields tenths of a degree; dividing by 10 gives the degrees that Angle(double)
// expects.
Angle operator|(double r, ANGLE_RADIAN&) { return Angle((r * 1800 / PI) / 10); }
Length operator|(double x, LENGTH_PIXEL&) { return Length(x); }

}  // namespace Oculomata
