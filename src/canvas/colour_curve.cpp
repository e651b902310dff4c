// Colours linearised through the active calibration on their way to GL.
#include "canvas/colour_curve.h"

#include <algorithm>
#include <cmath>

#include "luminance/calibration.h"

namespace Oculomata {
namespace ColourCurve {

namespace {
const Calibration* current = nullptr;
const Calibration* suspended = nullptr;
int levels = 255;

double stepped(double f, Calibration::Channel ch) {
  if (std::isnan(f)) f = 0;
  return std::round(current->fraction(f, ch) * levels) / levels;
}
}  // namespace

void set(const Calibration* calibration, int steps) {
  current = calibration;
  // Drops a curve held by suspend(), so a later resume() cannot bring back the replaced
  // calibration.
  suspended = nullptr;
  levels = steps > 0 ? steps : 255;
}

const Calibration* active() { return current; }

void suspend() {
  // Pairs do not nest: a second suspend() before resume() stores null here and the curve is lost.
  suspended = current;
  current = nullptr;
}

void resume() {
  if (suspended) current = suspended;
  suspended = nullptr;
}

Color through(const Color& c) {
  if (!current) return c;
  Color out = c;
  out.r = stepped(c.r, Calibration::RED);
  out.g = stepped(c.g, Calibration::GREEN);
  out.b = stepped(c.b, Calibration::BLUE);
  return out;
}

uint8_t level8(double f, int channel) {
  double v = std::isnan(f) ? 0.0 : f;
  if (current) v = current->fraction(v, static_cast<Calibration::Channel>(channel));
  // Clamping first keeps the cast within 0..255, whatever levels is; 0.5 gives lround(127.5) =
  // 128.
  return static_cast<uint8_t>(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0));
}

}  // namespace ColourCurve
}  // namespace Oculomata
