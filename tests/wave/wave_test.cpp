// Waveform values at positions and angles, configuration and the wavelength error.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "wave/wave.h"

using namespace Oculomata;
using namespace Oculomata::Waveform;

namespace {
// Runs f and returns the text it threw as a bare string, or "" when it threw nothing.
std::string thrownText(const std::function<void()>& f) {
  // Only a bare string is caught. An exception of another type passes through and fails the test
  // that called this.
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "";
}
const std::string kWavelength = "Wave length must be positive number.";
}  // namespace

TEST(Wave, ValuesAtPositions) {
  const SIN sin100(100, 2, Angle(0.0));
  // The phase is added to the angle of the position, so at 0 this wave already has the value of
  // sin 90 degrees, 1.
  const SIN sinPhase(100, 1, Angle(90.0));
  COS cos100;
  cos100.set(100, 1, Angle(0.0));
  TAN tan100;
  tan100.set(100, 3, Angle(0.0));
  // The duty of 90 degrees is a quarter of the wavelength, so the pulse is 1 from 0 up to but not
  // including 25. Positions wrap into one cycle: -10 becomes 90 and gives 0, -90 becomes 10 and
  // gives 1. The amplitude of 5 does not change the height.
  const PULSE pulse(100, 5, Angle(0.0), Angle(90.0));
  // The exponent comes first and the factor second: 3 * 2 * 2 = 12 at position 2, and for the next
  // wave 2 / 4 = 0.5 at position 4.
  const MONOMIAL square(2, 3);
  const MONOMIAL inverse(-1, 2);
  const LINEAR half(0.5);
  const CONSTANT seven(7.5);
  const ZERO zero;
  const ONE one;
  struct Case {
    const char* name;
    // A reference keeps the real type of each wave, so the call in the loop goes through the base
    // class to the derived one. The waves must outlive the table.
    const Wave& wave;
    double x;
    double expected;
  };
  const Case cases[] = {
      {"sin at a quarter", sin100, 25, 2},
      {"sin at a half", sin100, 50, 0},
      {"sin at three quarters", sin100, 75, -2},
      {"sin a wavelength on", sin100, 125, 2},
      {"sin before zero", sin100, -25, -2},
      {"sin with phase", sinPhase, 0, 1},
      {"cos at zero", cos100, 0, 1},
      {"cos at a half", cos100, 50, -1},
      {"tan at an eighth", tan100, 12.5, 3},
      {"pulse inside the duty", pulse, 10, 1},
      {"pulse at the duty's end", pulse, 25, 0},
      {"pulse after the duty", pulse, 50, 0},
      {"pulse in the next cycle", pulse, 110, 1},
      {"pulse at zero", pulse, 0, 1},
      {"pulse before zero, in the last quarter", pulse, -10, 0},
      {"pulse before zero, in the first quarter", pulse, -90, 1},
      {"monomial", square, 2, 12},
      {"negative exponent", inverse, 4, 0.5},
      {"linear", half, 4, 2},
      {"linear below zero", half, -3, -1.5},
      {"constant", seven, 123, 7.5},
      {"zero", zero, 5, 0},
      {"one", one, -5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tolerance is needed because pi is not exact in floating point: the sine at half a
    // wavelength is tiny but not quite 0.
    EXPECT_NEAR(c.wave(c.x), c.expected, 1e-9);
  }
}

TEST(Wave, ValuesAtAngles) {
  // With an Angle the wavelength plays no part: at 270 degrees this wave is 2 * sin 270 = -2.
  const SIN sin100(100, 2, Angle(0.0));
  const SIN sinPhase(100, 1, Angle(30.0));
  COS cosPhase;
  // The phase is added here too: 60 - 60 = 0 gives the full 4, and 150 - 60 = 90 gives 0.
  cosPhase.set(10, 4, Angle(-60.0));
  const PULSE pulse(100, 5, Angle(45.0), Angle(90.0));  // phase and amplitude do not move it
  struct Case {
    const char* name;
    std::function<double(Angle)> wave;
    double degrees;
    double expected;
  };
  // Pulse angles wrap by whole turns before they are compared with the duty: 396 becomes 36 and
  // -300 becomes 60, both below 90, while -36 becomes 324 and gives 0.
  const Case cases[] = {
      {"sin at 270", [&](Angle a) { return sin100(a); }, 270, -2},
      {"sin at 90", [&](Angle a) { return sin100(a); }, 90, 2},
      {"sin with phase at 60", [&](Angle a) { return sinPhase(a); }, 60, 1},
      {"cos with phase at 60", [&](Angle a) { return cosPhase(a); }, 60, 4},
      {"cos with phase at 150", [&](Angle a) { return cosPhase(a); }, 150, 0},
      {"pulse at 36", [&](Angle a) { return pulse(a); }, 36, 1},
      {"pulse at 90", [&](Angle a) { return pulse(a); }, 90, 0},
      {"pulse at 396", [&](Angle a) { return pulse(a); }, 396, 1},
      {"pulse at 359.9", [&](Angle a) { return pulse(a); }, 359.9, 0},
      {"pulse at -300", [&](Angle a) { return pulse(a); }, -300, 1},
      {"pulse at -36", [&](Angle a) { return pulse(a); }, -36, 0},
      {"constant", [](Angle a) { return CONSTANT(-2)(a); }, 45, -2},
      {"zero", [](Angle a) { return ZERO()(a); }, 45, 0},
      {"one", [](Angle a) { return ONE()(a); }, 45, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.wave(Angle(c.degrees)), c.expected, 1e-9);
  }
}

TEST(Wave, DerivedWavesThroughTheBase) {
  COS cos100;
  cos100.set(100, 1, Angle(0.0));
  const SIN& asSin = cos100;
  const Wave& asWave = cos100;
  // A cosine seen as a SIN must still answer as a cosine: at 0 degrees that is 1, where a sine
  // would give 0.
  EXPECT_NEAR(asSin(Angle(0.0)), 1, 1e-12);
  EXPECT_NEAR(asWave(50), -1, 1e-12);
  const LINEAR line(3);
  const MONOMIAL& asMonomial = line;
  // A LINEAR is a MONOMIAL with exponent 1, so the base class gives 3 * 2 = 6.
  EXPECT_EQ(asMonomial(2), 6);
}

TEST(Wave, WavelengthMustBePositive) {
  // Constructors and setters must refuse the same values. NaN is among them because it is neither
  // positive nor <= 0, so the check has to ask for a positive number.
  const std::function<void()> cases[] = {
      [] { SIN(0, 1, Angle(0.0)); },
      [] { SIN(-5, 1, Angle(0.0)); },
      [] { SIN(std::nan(""), 1, Angle(0.0)); },
      [] { SIN().set(0, 1, Angle(0.0)); },
      [] { COS().set(-1, 1, Angle(0.0)); },
      [] { TAN().set(0, 1, Angle(0.0)); },
      [] { PULSE(10, 1, Angle(0.0), Angle(90.0)).set(0, 1, Angle(0.0), Angle(90.0)); },
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(thrownText(cases[i]), kWavelength);
  }
  // The fields hold the new values when the error is raised.
  SIN s(100, 1, Angle(0.0));
  // The setter stores its arguments before it checks them. A caller that catches the error
  // therefore holds a changed wave, not the old one.
  EXPECT_EQ(thrownText([&] { s.set(-4, 3, Angle(10.0)); }), kWavelength);
  EXPECT_EQ(s.wavelength(), -4);
  EXPECT_EQ(s.amplitude(), 3);
  EXPECT_EQ(s.phase().at_degree(), 10);
  // The pulse constructor does not check.
  EXPECT_EQ(thrownText([] { PULSE(0, 1, Angle(0.0), Angle(90.0)); }), "");
}

TEST(Wave, ZeroWavelengthIsZeroEverywhere) {
  // A default SIN, COS or TAN behaves as one with wavelength 0. Even the cosine is 0 at position
  // 0, not 1.
  const SIN s;
  COS c;
  TAN t;
  const PULSE p(0, 1, Angle(0.0), Angle(180.0));
  for (double x : {0.0, 1.0, -3.5, 1e9}) {
    SCOPED_TRACE(x);
    // Exact equality holds because 0 is returned as such; dividing by the wavelength would give
    // infinity or NaN.
    EXPECT_EQ(s(x), 0.0);
    EXPECT_EQ(c(x), 0.0);
    EXPECT_EQ(t(x), 0.0);
    EXPECT_EQ(p(x), 0.0);
  }
}

TEST(Wave, CopiesAndSetters) {
  SIN a(100, 2, Angle(0.0));
  SIN b(a);
  a.set(50, 1, Angle(0.0));
  // The copy keeps wavelength 100 and amplitude 2 after the original changes, so a quarter wave at
  // 25 is still 2. For a, the quarter is now at 12.5.
  EXPECT_NEAR(b(25), 2, 1e-12);
  EXPECT_NEAR(a(12.5), 1, 1e-12);
  b = a;
  EXPECT_NEAR(b(12.5), 1, 1e-12);
  MONOMIAL m(1, 1);
  m.set(3, 2);
  // set takes the exponent first, as the constructor does: 2 * 2 * 2 * 2 = 16, the factor 2 times
  // 2 cubed.
  EXPECT_EQ(m(2), 16);
  LINEAR l(1);
  l.set(-2);
  EXPECT_EQ(l(3), -6);
}
