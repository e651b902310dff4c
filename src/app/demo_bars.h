#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Shared pieces of the demonstrations' per-frame geometry: bar placement and the ordered
// list of bars a frame draws.
#include <vector>

#include "core/color.h"
#include "core/rectangle.h"

namespace Vantorel {

// The colour a bar is drawn in; the demonstration maps it to its own Color values.
enum class BarHue { RED, GREEN, YELLOW };

// One bar to draw: an element of one of the demonstration's rectangle arrays.
struct BarDraw {
  // The rectangle, and the colour it is drawn in.
  const Oculomata::Rectangle* bar;
  BarHue hue;
};

// The bars of one frame in drawing order.
using BarPlan = std::vector<BarDraw>;

// Sets r to width x 40, centres it at (x, y) and shifts it by (dx, 0).
Oculomata::Rectangle& placeBar(Oculomata::Rectangle& r, int width, int x, int y, int dx);

// Red when n is even, else green.
inline BarHue alternatingHue(int n) { return n % 2 == 0 ? BarHue::RED : BarHue::GREEN; }

// The Color for hue, from the frame's three colours.
inline const Oculomata::Color& hueColor(BarHue hue, const Oculomata::Color& red,
                                        const Oculomata::Color& green,
                                        const Oculomata::Color& yellow) {
  return hue == BarHue::RED ? red : hue == BarHue::GREEN ? green : yellow;
}

}  // namespace Vantorel

namespace Vantorel {

// Unregisters a demonstration's variables when it returns (normally or by an exception),
// so the console never reaches variables that no longer exist.
class Registrations {
public:
  Registrations() = default;
  Registrations(const Registrations&) = delete;
  Registrations& operator=(const Registrations&) = delete;
  ~Registrations();
  // Remembers a registered variable; returns v.
  template <class T>
  T& operator()(T& v) {
    keys_.push_back(&v);
    return v;
  }

private:
  std::vector<void*> keys_;
};

}  // namespace Vantorel
