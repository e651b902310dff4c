#pragma once
// Functions of one variable for building stimulus patterns. Periodic waves take a position
// (in the unit of their wavelength; one wavelength is one cycle) or an angle.
// A wavelength that is not positive given to SIN(...), SIN::set or PULSE::set is thrown as
// the bare text "Wave length must be positive number." (a const char*), after the fields
// have been stored. A periodic wave whose wavelength is 0 (default-constructed) is 0 at
// every position.
#include "core/units.h"

namespace Oculomata {

class Wave {
public:
  virtual ~Wave() = default;
  // Value at position x.
  virtual double operator()(double x) const = 0;
};

namespace Waveform {

// value_ everywhere.
class CONSTANT : public Wave {
public:
  // The constant v.
  explicit CONSTANT(double v) : value_(v) {}
  // The constant, at any position or angle.
  double operator()(double x) const override;
  virtual double operator()(Angle a) const;

private:
  double value_;
};

// 0 everywhere.
class ZERO : public Wave {
public:
  // 0, at any position or angle.
  double operator()(double x) const override;
  virtual double operator()(Angle a) const;
};

// 1 everywhere.
class ONE : public Wave {
public:
  // 1, at any position or angle.
  double operator()(double x) const override;
  virtual double operator()(Angle a) const;
};

// amplitude * sin(angle + phase); the position x is the angle 360 x / wavelength degrees.
class SIN : public Wave {
public:
  // Amplitude 0, wavelength 0, phase 0: 0 everywhere until set.
  SIN();
  // Throws the wavelength text when wavelength is not positive.
  SIN(double wavelength, double amplitude, Angle phase);
  // Stores the three, then throws the wavelength text when wavelength is not positive.
  SIN& set(double wavelength, double amplitude, Angle phase);
  // The value at position x, or at angle a.
  double operator()(double x) const override;
  virtual double operator()(Angle a) const;

  // The stored amplitude, wavelength and phase.
  double amplitude() const { return amplitude_; }
  double wavelength() const { return wavelength_; }
  Angle phase() const { return phase_; }

protected:
  // The angle of position x: 360 x / wavelength degrees.
  Angle angleAt(double x) const;

  // What amplitude(), wavelength() and phase() return.
  double amplitude_;
  double wavelength_;
  Angle phase_;
};

// amplitude * cos(angle + phase); configured with SIN::set.
class COS : public SIN {
public:
  COS() = default;
  double operator()(double x) const override;
  double operator()(Angle a) const override;
};

// amplitude * tan(angle + phase); configured with SIN::set.
class TAN : public SIN {
public:
  TAN() = default;
  double operator()(double x) const override;
  double operator()(Angle a) const override;
};

// 1 for the first duty degrees of every cycle, 0 for the rest (amplitude and phase are
// stored but not used). Negative angles are reduced into [0, 360) as well.
class PULSE : public Wave {
public:
  // The wavelength is not checked here.
  PULSE(double wavelength, double amplitude, Angle phase, Angle duty);
  // Stores the four, then throws the wavelength text when wavelength is not positive.
  PULSE& set(double wavelength, double amplitude, Angle phase, Angle duty);
  // The value at position x, or at angle a.
  double operator()(double x) const override;
  virtual double operator()(Angle a) const;

private:
  double amplitude_;
  double wavelength_;
  Angle phase_;
  Angle duty_;
};

// coefficient * x^exponent.
class MONOMIAL : public Wave {
public:
  // coefficient * x^exponent; set changes both and returns the wave.
  MONOMIAL(int exponent, double coefficient) : exponent_(exponent), coefficient_(coefficient) {}
  MONOMIAL& set(int exponent, double coefficient);
  double operator()(double x) const override;

protected:
  // The exponent and the coefficient.
  int exponent_;
  double coefficient_;
};

// slope * x.
class LINEAR : public MONOMIAL {
public:
  // slope * x; set changes the slope and returns the wave.
  explicit LINEAR(double slope) : MONOMIAL(1, slope) {}
  LINEAR& set(double slope);
  double operator()(double x) const override;
};

}  // namespace Waveform
}  // namespace Oculomata
