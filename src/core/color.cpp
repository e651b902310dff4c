#include "core/color.h"

#include <algorithm>
#include <cmath>

namespace Oculomata {

double Color::gamma_r = 1.0;
double Color::gamma_g = 1.0;
double Color::gamma_b = 1.0;

// Constant-initialised, so other static objects may use them during start-up.
Color Color::white(Raw{}, 1, 1, 1, 1);
Color Color::black(Raw{}, 0, 0, 0, 1);
Color Color::gray(Raw{}, 0.5, 0.5, 0.5, 1);
Color Color::red(Raw{}, 1, 0, 0, 1);
Color Color::green(Raw{}, 0, 1, 0, 1);
Color Color::blue(Raw{}, 0, 0, 1, 1);
Color Color::cyan(Raw{}, 0, 1, 1, 1);
Color Color::magenta(Raw{}, 1, 0, 1, 1);
Color Color::yellow(Raw{}, 1, 1, 0, 1);

namespace {
// NaN (0/0, the root of a negative value) becomes 0 like a value below the range, so that no
// stored component is NaN and converting one to an integer stays defined.
double clamp01(double v) {
  if (!(v > 0.0)) return 0.0;
  return v < 1.0 ? v : 1.0;
}
}  // namespace

Color& Color::set(double r_, double g_, double b_, double a_) {
  r = std::pow(clamp01(r_), gamma_r);
  g = std::pow(clamp01(g_), gamma_g);
  b = std::pow(clamp01(b_), gamma_b);
  a = clamp01(a_);
  return *this;
}

Color& Color::operator+=(const Color& c) {
  r += clamp01(c.r);
  g += clamp01(c.g);
  b += clamp01(c.b);
  a += clamp01(c.a);
  return *this;
}

Color& Color::operator-=(const Color& c) {
  r -= clamp01(c.r);
  g -= clamp01(c.g);
  b -= clamp01(c.b);
  a -= clamp01(c.a);
  return *this;
}

void Color::setGammaValue(double gr, double gg, double gb) {
  gamma_r = 1.0 / gr;
  gamma_g = 1.0 / gg;
  gamma_b = 1.0 / gb;
  gray.set(0.5, 0.5, 0.5, 1.0);
}

}  // namespace Oculomata
