// Durations in whole refresh periods of the open canvas.
#include <cmath>
#include <climits>
#include <typeinfo>

#include "canvas/canvas.h"
#include "core/exception.h"

namespace Oculomata {

namespace {
// The period of an open canvas in ms; throws where there is none.
double periodOf(bool created, double frameDuration, const char* what) {
  if (!created || !(frameDuration > 0) || !std::isfinite(frameDuration))
    throw Exception(typeid(Canvas), "API Error", std::string(what) + ": the canvas is not open, so it has no refresh period.");
  return frameDuration;
}
}  // namespace

int Canvas::framesFor(double ms) const {
  const double period = periodOf(created_, frameDuration_, "framesFor");
  if (!(ms >= 0) || !std::isfinite(ms))
    throw Exception(typeid(Canvas), "ARGUMENT ERROR", "framesFor: a duration must be a finite number of ms, 0 or more.");
  const double frames = std::round(ms / period);
  if (frames > INT_MAX) throw Exception(typeid(Canvas), "ARGUMENT ERROR", "framesFor: the duration is too long.");
  return static_cast<int>(frames);
}

double Canvas::durationOf(int frames) const {
  const double period = periodOf(created_, frameDuration_, "durationOf");
  if (frames < 0) throw Exception(typeid(Canvas), "ARGUMENT ERROR", "durationOf: a frame count must be 0 or more.");
  return frames * period;
}

}  // namespace Oculomata
