#pragma once
// Colours: red, green, blue and alpha from 0 to 1, gamma-corrected once, when set.
#include <type_traits>

namespace Oculomata {

class Color {
public:
  // Tag argument meaning "no alpha given": the colour is opaque.
  class UTIL_NO_VALUE {};

  // Stored components, already clamped and gamma-corrected; handed to the renderer as they are.
  double r, g, b, a;

  // Gamma exponents (the reciprocals of the display gammas). Main thread only.
  static double gamma_r, gamma_g, gamma_b;

  // The nine named colours, made before main with the exponents still at 1.
  static Color white, black, gray, red, green, blue, cyan, magenta, yellow;

  // Transparent black: (0, 0, 0, 0).
  Color() : Color(0.0, 0.0, 0.0, 0.0) {}
  // Opaque grey v (integers are on the same 0-to-1 scale: 1 or more is full intensity).
  Color(double v) { set(v); }
  Color(float v) { set(v); }
  Color(int v) { set(v); }
  Color(long v) { set(v); }
  // Opaque colour.
  Color(double r, double g, double b) { set(r, g, b); }
  Color(float r, float g, float b) { set(r, g, b); }
  Color(int r, int g, int b) { set(r, g, b); }
  Color(long r, long g, long b) { set(r, g, b); }
  // Colour with alpha.
  Color(double r, double g, double b, double a) { set(r, g, b, a); }
  Color(int r, int g, int b, int a) { set(r, g, b, a); }
  // Mixed numeric arguments, e.g. Color(1, 1, 1, 0.5): every value is read on the 0-to-1 scale.
  template <class R, class G, class B, class A,
            class = std::enable_if_t<std::is_arithmetic_v<R> && std::is_arithmetic_v<G> &&
                                     std::is_arithmetic_v<B> && std::is_arithmetic_v<A>>>
  Color(R r, G g, B b, A a) {
    set(double(r), double(g), double(b), double(a));
  }
  // Opaque colour from mixed numeric arguments, read on the 0-to-1 scale.
  template <class R, class G, class B,
            class = std::enable_if_t<std::is_arithmetic_v<R> && std::is_arithmetic_v<G> &&
                                     std::is_arithmetic_v<B>>>
  Color(R r, G g, B b) {
    set(double(r), double(g), double(b));
  }

  // The one real setter: clamp all four to [0, 1], apply the gamma exponents to r, g and b.
  Color& set(double r, double g, double b, double a);
  // Opaque grey.
  Color& set(double v) { return set(v, v, v, 1.0); }
  Color& set(float v) { return set(double(v)); }
  Color& set(int v) { return set(double(v)); }
  Color& set(long v) { return set(double(v)); }
  // Opaque colour.
  Color& set(double r, double g, double b) { return set(r, g, b, 1.0); }
  Color& set(float r, float g, float b) { return set(double(r), double(g), double(b)); }
  Color& set(int r, int g, int b) { return set(double(r), double(g), double(b)); }
  Color& set(long r, long g, long b) { return set(double(r), double(g), double(b)); }
  Color& set(int r, int g, int b, int a) { return set(double(r), double(g), double(b), double(a)); }
  // Opaque colour, alpha explicitly not given.
  Color& set(double r, double g, double b, UTIL_NO_VALUE) { return set(r, g, b); }
  Color& set(int r, int g, int b, UTIL_NO_VALUE) { return set(r, g, b); }
  // Mixed numeric arguments.
  template <class R, class G, class B, class A,
            class = std::enable_if_t<std::is_arithmetic_v<R> && std::is_arithmetic_v<G> &&
                                     std::is_arithmetic_v<B> && std::is_arithmetic_v<A>>>
  Color& set(R r, G g, B b, A a) {
    return set(double(r), double(g), double(b), double(a));
  }
  // Opaque colour from mixed numeric arguments.
  template <class R, class G, class B,
            class = std::enable_if_t<std::is_arithmetic_v<R> && std::is_arithmetic_v<G> &&
                                     std::is_arithmetic_v<B>>>
  Color& set(R r, G g, B b) {
    return set(double(r), double(g), double(b));
  }

  // A copy of this colour.
  Color dup() const { return *this; }
  // True when all four stored components are exactly equal.
  bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const Color& c) const { return !(*this == c); }
  // Adds c's components (each clamped to [0, 1]); the sum is not clamped.
  Color& operator+=(const Color& c);
  // Subtracts c's components (each clamped to [0, 1]); the difference is not clamped.
  Color& operator-=(const Color& c);
  Color operator+(const Color& c) const { return Color(*this) += c; }
  Color operator-(const Color& c) const { return Color(*this) -= c; }

  // Sets the display gamma of each channel; re-makes Color::gray with the new correction.
  static void setGammaValue(double gr, double gg, double gb);

private:
  struct Raw {};
  // Stores the components as given (used for the named colours, which need no correction).
  constexpr Color(Raw, double r_, double g_, double b_, double a_) : r(r_), g(g_), b(b_), a(a_) {}
};

}  // namespace Oculomata
