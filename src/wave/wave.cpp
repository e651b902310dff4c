// Values of the waveforms at positions and angles.
#include "wave/wave.h"

#include <cmath>

namespace Oculomata {
namespace Waveform {

namespace {
// Computes the values of the waveforms. A periodic wave turns a position into an angle, one
// wavelength being 360 degrees, and passes it to its own angle overload, where the shape is
// decided. Each position overload tests for wavelength 0 first, because the conversion divides by
// it. COS and TAN share the fields and the conversion of SIN and replace only the evaluation.
const char* const kWavelengthError = "Wave length must be positive number.";
void checkWavelength(double wavelength) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(wavelength > 0)) throw kWavelengthError;
}
}  // namespace

double CONSTANT::operator()(double) const { return value_; }
double CONSTANT::operator()(Angle) const { return value_; }

double ZERO::operator()(double) const { return 0.0; }
double ZERO::operator()(Angle) const { return 0.0; }

double ONE::operator()(double) const { return 1.0; }
double ONE::operator()(Angle) const { return 1.0; }

SIN::SIN() : amplitude_(0.0), wavelength_(0.0), phase_(0.0) {}

SIN::SIN(double wavelength, double amplitude, Angle phase)
    : amplitude_(amplitude), wavelength_(wavelength), phase_(phase) {
  checkWavelength(wavelength);
}

SIN& SIN::set(double wavelength, double amplitude, Angle phase) {
  wavelength_ = wavelength;
  amplitude_ = amplitude;
  phase_ = phase;
  checkWavelength(wavelength);
  return *this;
}

// With wavelength 40, position 10 is 90 degrees.
Angle SIN::angleAt(double x) const { return Angle(360.0 * x / wavelength_); }

double SIN::operator()(double x) const {
  if (wavelength_ == 0) return 0.0;
  return (*this)(angleAt(x));
}
double SIN::operator()(Angle a) const { return amplitude_ * (a + phase_).sin(); }

double COS::operator()(double x) const {
  if (wavelength_ == 0) return 0.0;
  return (*this)(angleAt(x));
}
double COS::operator()(Angle a) const { return amplitude_ * (a + phase_).cos(); }

double TAN::operator()(double x) const {
  if (wavelength_ == 0) return 0.0;
  return (*this)(angleAt(x));
}
double TAN::operator()(Angle a) const { return amplitude_ * (a + phase_).tan(); }

PULSE::PULSE(double wavelength, double amplitude, Angle phase, Angle duty)
    : amplitude_(amplitude), wavelength_(wavelength), phase_(phase), duty_(duty) {}

PULSE& PULSE::set(double wavelength, double amplitude, Angle phase, Angle duty) {
  wavelength_ = wavelength;
  amplitude_ = amplitude;
  phase_ = phase;
  duty_ = duty;
  checkWavelength(wavelength);
  return *this;
}

double PULSE::operator()(double x) const {
  if (wavelength_ == 0) return 0.0;
  return (*this)(Angle(360.0 * x / wavelength_));
}

double PULSE::operator()(Angle a) const {
  double reduced = a.clip();  // keeps the sign of a
  // An angle of -90 becomes 270, so the pattern repeats unbroken across 0.
  if (reduced < 0) reduced += 360.0;
  // The comparison is strict: duty 90 gives 1 from 0 up to but not including 90, and duty 0 gives
  // 0 everywhere.
  return duty_.at_degree() > reduced ? 1.0 : 0.0;
}

MONOMIAL& MONOMIAL::set(int exponent, double coefficient) {
  exponent_ = exponent;
  coefficient_ = coefficient;
  return *this;
}

double MONOMIAL::operator()(double x) const {
  // Exponent 0 gives the coefficient even at x = 0, since pow(0, 0) is 1; a negative exponent
  // gives an infinity there unless the coefficient is 0.
  return coefficient_ * std::pow(x, static_cast<double>(exponent_));
}

LINEAR& LINEAR::set(double slope) {
  coefficient_ = slope;
  return *this;
}

// Multiplies directly, without pow, as the constructor and set leave the exponent at 1.
double LINEAR::operator()(double x) const { return x * coefficient_; }

}  // namespace Waveform
}  // namespace Oculomata
